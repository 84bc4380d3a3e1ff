/* Calls the installed library from C: its version, the file it was loaded
 * from, one evaluation in process and one by a worker program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include <ostrel.h>

int main(void) {
    Dl_info info;
    double value = 0.0;
    double byWorker = 0.0;
    int32_t code;
    int32_t workerCode;

    printf("header %s\n", OSTREL_VERSION);
    printf("version %s\n", ostrel_version());
    if (dladdr((void *)&ostrel_version, &info) != 0 && info.dli_fname != NULL)
        printf("library %s\n", info.dli_fname);
    code = Num_Form_Calc("x*2+y", 3.0, 0.5, 0.0, &value);
    printf("calc %d %g\n", (int)code, value);
    workerCode = Num_Form_CalcTh("x*2+y", 3.0, 0.5, 0.0, &byWorker);
    printf("worker %d %g\n", (int)workerCode, byWorker);
    return code == 0 && workerCode == 0 ? 0 : 1;
}
