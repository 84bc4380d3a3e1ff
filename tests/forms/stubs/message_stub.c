/* A library that shows its message boxes through the host's handler, as
 * the real one does: ShowSample shows one code page 932 box. */
#include "ostrel.h"

#include <stddef.h>

static OstrelMessageBoxHandler handler = NULL;

__attribute__((visibility("default"))) OstrelMessageBoxHandler Num_Form_SetMessageBox(
    OstrelMessageBoxHandler replacement) {
    OstrelMessageBoxHandler previous = handler;
    handler = replacement;
    return previous;
}

/* "警告エラー" and "エラーコード＝10" in code page 932. */
__attribute__((visibility("default"))) int ShowSample(void) {
    if (handler == NULL) return 0;
    handler("\x8c\x78\x8d\x90\x83\x47\x83\x89\x81\x5b",
            "\x83\x47\x83\x89\x81\x5b\x83\x52\x81\x5b\x83\x68\x81\x81\x31\x30", OSTREL_ICON_WARNING);
    return 1;
}
