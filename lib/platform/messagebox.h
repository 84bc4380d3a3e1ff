// The library's modal message box. ShowMessageBox hands a title, a text and
// an icon to the handler that the host installed with
// Num_Form_SetMessageBox, or else to the built-in one: when the program is
// interactive (standard input is the controlling terminal and the program
// is in the terminal's foreground process group), the terminal (/dev/tty),
// converted to the user's encoding, waiting there for Enter as a modal box
// would; otherwise (input from a file or pipe, a background job, no
// terminal), standard error and no wait. It returns when the box is closed and never fails: when nothing can
// be shown the caller goes on as if the box had been closed.
#pragma once

#include "ostrel.h"

namespace ostrel::platform {

enum class BoxIcon { Error = OSTREL_ICON_ERROR, Warning = OSTREL_ICON_WARNING };

// title and text: zero-terminated code page 932.
void ShowMessageBox(const char *title, const char *text, BoxIcon icon);

// Installs handler (nullptr: the built-in one) and returns the one it
// replaces, nullptr when the built-in one was in use.
OstrelMessageBoxHandler SetMessageBoxHandler(OstrelMessageBoxHandler handler);

}  // namespace ostrel::platform
