/* ostrel.h compiled as C: every export is taken with the exact type a C
 * caller expects (a mismatch is an error under -Werror), and one is called. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "ostrel.h"

typedef int32_t (*PointEntry)(const char *, double, double, double, double *);
typedef int32_t (*ArrayEntry)(const char *, double *);

static PointEntry const pointEntries[] = {Num_Form_Calc, Num_Form_CalcA, Num_Form_CalcMs,
                                          Num_Form_CalcTh, Num_Form_CalcCr};
static ArrayEntry const arrayEntries[] = {Num_Form_Calc1, Num_Form_Calc2};
static int32_t (*const printingEntry)(const char *, double, double, double, double) = Num_Form_Calc3;
static int32_t (*const brent)(const char *, double, double, double, double, int32_t *,
                              double *) = Brent;
static int32_t (*const brentEx)(const char *, int32_t, double, double, double, double,
                                int32_t *, double *) = BrentEx;
static int32_t (*const brentVb1)(const char *, double, double, double, double, int32_t *) =
    Brent_VB1;
static double (*const brentVb2)(int16_t) = Brent_VB2;
static int32_t (*const secant)(const char *, double, double, double, double, double, int32_t *,
                               double *) = Secant;
static int32_t (*const secant1)(const char *, double, double, double, double, double,
                                int32_t *, double *) = Secant1;
static int32_t (*const calcMy)(const char *) = Num_Form_CalcMy;
static int32_t (*const calcBr)(const char *, double, double, int32_t *, double *) =
    Num_Form_CalcBr;
static OstrelMessageBoxHandler (*const setMessageBox)(OstrelMessageBoxHandler) =
    Num_Form_SetMessageBox;
static OstrelProgressHandler (*const setProgress)(OstrelProgressHandler) = Num_Form_SetProgress;
static const char *(*const codeName)(int32_t) = ostrel_code_name;
static const char *(*const codeMessage)(int32_t, int32_t) = ostrel_code_message;
static int32_t (*const codes)(int32_t *, int32_t) = ostrel_codes;
static const char *(*const version)(void) = ostrel_version;
static int32_t (*const brentAllEvaluations)(void) = ostrel_brent_all_evaluations;

static int boxesShown = 0;

static void CountBox(const char *title, const char *text, int icon) {
    (void)title;
    (void)text;
    (void)icon;
    ++boxesShown;
}

/* Evaluates "x*2" at x through Num_Form_Calc from C; returns the code. */
int OstrelCalcFromC(double x, double *value) {
    return pointEntries[0]("x*2", x, 0.0, 0.0, value);
}

/* An empty formula from C: code 109 and one box through a C handler. */
int OstrelEmptyFormulaBoxesFromC(void) {
    double value = 0.0;
    OstrelMessageBoxHandler previous = setMessageBox(CountBox);
    boxesShown = 0;
    int code = pointEntries[0]("", 1.0, 2.0, 3.0, &value);
    setMessageBox(previous);
    return code == 109 ? boxesShown : -1;
}

/* Every export was taken (none of the pointers is null). */
int OstrelAllExportsTakenFromC(void) {
    size_t i;
    for (i = 0; i < sizeof pointEntries / sizeof pointEntries[0]; ++i) {
        if (pointEntries[i] == NULL) return 0;
    }
    for (i = 0; i < sizeof arrayEntries / sizeof arrayEntries[0]; ++i) {
        if (arrayEntries[i] == NULL) return 0;
    }
    return printingEntry != NULL && brent != NULL && brentEx != NULL && brentVb1 != NULL &&
           brentVb2 != NULL && secant != NULL && secant1 != NULL && calcMy != NULL &&
           calcBr != NULL && setMessageBox != NULL && setProgress != NULL && codeName != NULL &&
           codeMessage != NULL && codes != NULL && version != NULL && brentAllEvaluations != NULL;
}

/* The names of the codes from C: an empty formula gives OSTREL_EMPTY_FORMULA,
 * fatal by OSTREL_IS_FATAL, which the queries name and explain; the list
 * begins with OSTREL_SUCCESS. */
int OstrelCodeNamesFromC(void) {
    double value = 0.0;
    int32_t first = -1;
    OstrelMessageBoxHandler previous = setMessageBox(CountBox);
    int32_t code = pointEntries[0]("", 1.0, 2.0, 3.0, &value);
    setMessageBox(previous);
    return code == OSTREL_EMPTY_FORMULA && OSTREL_IS_FATAL(code) &&
           !OSTREL_IS_FATAL(OSTREL_BUDGET_REACHED) &&
           strcmp(codeName(code), "OSTREL_EMPTY_FORMULA") == 0 &&
           strcmp(codeMessage(code, OSTREL_LANGUAGE_ENGLISH), "no formula was given") == 0 &&
           codeMessage(code, OSTREL_LANGUAGE_JAPANESE) != NULL && codes(&first, 1) > 1 &&
           first == OSTREL_SUCCESS;
}

/* The running library's version and the header's, as a C caller sees them:
 * 1 when ostrel_version() equals OSTREL_VERSION and the string spells the
 * three numeric macros. */
int OstrelVersionAgreesFromC(void) {
    char spelled[32];
    snprintf(spelled, sizeof spelled, "%d.%d.%d", OSTREL_VERSION_MAJOR, OSTREL_VERSION_MINOR,
             OSTREL_VERSION_PATCH);
    return strcmp(version(), OSTREL_VERSION) == 0 && strcmp(OSTREL_VERSION, spelled) == 0;
}
