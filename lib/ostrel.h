/*
 * ostrel.h - the exported interface of the numeric library Ostrel.
 *
 * Ostrel evaluates an arithmetic formula given as text (code page 932 bytes)
 * for the variables x, y and z, and finds the real roots of formula = 0
 * between two bounds of x.
 *
 * Every entry returns a ReturnCode sign-extended into a 32-bit integer:
 *   0                  success
 *   1 up to the fatal  warning: the formula has no value at the point; a
 *                      fallback was used
 *   OSTREL_FIRST_FATAL and up
 *                      fatal: the formula or the arguments are wrong
 * (Brent_VB2 alone returns a double.) Each code has a name below, and
 * OSTREL_IS_FATAL tells the classes apart.
 *
 * The classic entries keep all of the library's state process-wide: their
 * calls must not overlap. The ostrel_* entries work on compiled formulas
 * and on state of their own, from any thread (see "Compiled formulas").
 * Strings are zero-terminated; the library copies them and keeps no pointer.
 * Nothing that the library returns has to be freed by the caller.
 *
 * This header is valid C and C++.
 */
#ifndef OSTREL_H
#define OSTREL_H

#include <stdint.h>

#if defined(OSTREL_BUILDING_LIBRARY)
#define OSTREL_API __attribute__((visibility("default")))
#else
#define OSTREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ------------------------------------------------------------ */

/* The version of this header. The library's file name carries the major
 * version (libOstrel.so.1): a program built with this header runs with any
 * library of the same major version and an equal or later minor version. */
#define OSTREL_VERSION_MAJOR 1
#define OSTREL_VERSION_MINOR 0
#define OSTREL_VERSION_PATCH 0
#define OSTREL_VERSION "1.0.0"

/* The version of the library that is running, "major.minor.patch"; a
 * constant string. */
OSTREL_API const char *ostrel_version(void);

/* ---- Return codes ------------------------------------------------------ */

/* One name per return code. Codes 11, 21, 22, 24, 107 and 108 are raised by
 * no entry; their messages are kept. */
enum {
    OSTREL_SUCCESS = 0,
    /* Warnings: the formula has no value at the point; a fallback was used. */
    OSTREL_NEGATIVE_ROOT = 10,        /* sqrt or sqr of a negative value */
    OSTREL_FORMULA_ERROR = 11,
    OSTREL_ASIN_RANGE = 12,
    OSTREL_ACOS_RANGE = 13,
    OSTREL_ACOSEC_RANGE = 14,
    OSTREL_ASEC_RANGE = 15,
    OSTREL_ATANH_RANGE = 16,
    OSTREL_ACOSH_RANGE = 17,
    OSTREL_ACOTH_RANGE = 18,
    OSTREL_ASECH_RANGE = 19,
    OSTREL_ACOSECH_RANGE = 20,
    OSTREL_TAN_RANGE = 21,
    OSTREL_COT_RANGE = 22,
    OSTREL_COSEC_RANGE = 24,
    OSTREL_LOG_RANGE = 25,
    OSTREL_DIVISION_BY_ZERO = 26,
    OSTREL_EXP_TOO_LARGE = 27,        /* exp's argument above 709 */
    OSTREL_EXP_TOO_SMALL = 28,        /* exp's argument below -708 */
    OSTREL_MORE_ROOTS_THAN_ROOM = 30, /* BrentAll found more roots than capacity */
    OSTREL_BUDGET_REACHED = 31,       /* an all-roots search used its evaluations up */
    /* Fatal: the formula or the arguments are wrong. */
    OSTREL_BAD_WORD = 100,            /* a character or word outside the language */
    OSTREL_BAD_BOUNDS = 101,
    OSTREL_MISSING_OPENING = 102,
    OSTREL_MISSING_CLOSING = 103,
    OSTREL_EMPTY_PARENTHESES = 104,
    OSTREL_MISPLACED_OPERATOR = 105,
    OSTREL_BAD_OPERAND = 106,
    OSTREL_MISSING_EQUALS = 107,
    OSTREL_MISSING_COMMA = 108,
    OSTREL_EMPTY_FORMULA = 109,
    OSTREL_BAD_LOOP_COUNT = 110,      /* a search's interval count or room for roots */
    OSTREL_FORMULA_TOO_LONG = 111,    /* longer than 999 bytes */
    OSTREL_TOO_MANY_PAIRS = 112,      /* more than 256 pairs of parentheses */
    OSTREL_TOO_MANY_VALUES = 113,     /* more than 300 values in one evaluation */
    OSTREL_LITERAL_TOO_LONG = 114,    /* a number longer than 43 characters */
    OSTREL_MODULE_MISSING = 120,      /* the compiler module cannot be loaded */
    OSTREL_COMPILE_MISSING = 121,     /* the compiler module has no Compile */
    OSTREL_WORKER_NOT_STARTED = 122,  /* a worker (or its block) cannot be set up */
    OSTREL_WORKER_VANISHED = 123,     /* a worker ended without answering */
    OSTREL_WORKER_TOO_SLOW = 124,     /* a worker did not answer in time */
    OSTREL_STOPPED_BY_HOST = 125      /* the host's progress hook stopped a search */
};

/* Codes from OSTREL_FIRST_FATAL up are fatal; those from 1 below it are
 * warnings. */
#define OSTREL_FIRST_FATAL 100
#define OSTREL_IS_FATAL(code) ((code) >= OSTREL_FIRST_FATAL)

/* The languages of ostrel_code_message. */
enum { OSTREL_LANGUAGE_JAPANESE = 0, OSTREL_LANGUAGE_ENGLISH = 1 };

/* The queries below read a constant table: they show no box, touch no state
 * of the library and may be called at any time, from any thread. */

/* "OSTREL_..." for a known code, NULL otherwise. */
OSTREL_API const char *ostrel_code_name(int32_t code);
/* The code's message in UTF-8 without the leading blanks; NULL if unknown
 * (or the language is neither of the two). The Japanese text is the one the
 * library's box shows; OSTREL_SUCCESS, which no box shows, has one too. */
OSTREL_API const char *ostrel_code_message(int32_t code, int32_t language);
/* Writes up to capacity known codes in ascending order; returns how many exist.
 * codes may be NULL when capacity is 0 or less. */
OSTREL_API int32_t ostrel_codes(int32_t *codes, int32_t capacity);

/* ---- Evaluation ------------------------------------------------------- */

/* Evaluates formula at (x, y, z). Reuses the compiled form when the
 * normalised text equals the last one compiled. Shows fatal boxes only;
 * writes *result only when the code is 0. */
OSTREL_API int32_t Num_Form_Calc(const char *formula, double x, double y, double z,
                                 double *result);
/* As Num_Form_Calc, but warnings are shown in a box as well. */
OSTREL_API int32_t Num_Form_CalcA(const char *formula, double x, double y, double z,
                                  double *result);
/* Identical to Num_Form_CalcA. */
OSTREL_API int32_t Num_Form_CalcMs(const char *formula, double x, double y, double z,
                                   double *result);
/* Always compiles. xyzr[0..2] are x, y, z; xyzr[3] receives the value with
 * code 0 or a warning. Fatal boxes only. */
OSTREL_API int32_t Num_Form_Calc1(const char *formula, double *xyzr);
/* Identical to Num_Form_Calc1. */
OSTREL_API int32_t Num_Form_Calc2(const char *formula, double *xyzr);
/* Always compiles, shows no box, prints "x  y  z" and "r  r" on standard
 * output and waits for one character of standard input. Returns a fatal
 * code or 0. The fourth double is never read. */
OSTREL_API int32_t Num_Form_Calc3(const char *formula, double x, double y, double z,
                                  double unused);

/* ---- Root searches ------------------------------------------------------ */

/* Every root of formula = 0 for x in [xlow, xhigh], y and z fixed. Scans in
 * steps of 0.01 (then 0.001 when nothing was found) and refines each change
 * of sign with a secant iteration. Stores at most 10 roots in roots[];
 * *count receives their number. A NULL count or roots is refused with
 * OSTREL_BAD_LOOP_COUNT in a fatal box (so in BrentEx and Brent_VB1). */
OSTREL_API int32_t Brent(const char *formula, double xlow, double xhigh, double y,
                         double z, int32_t *count, double *roots);
/* One pass of Brent's scan with the step (xhigh - xlow) / n. Only the low
 * 16 bits of n are used, as a signed number. */
OSTREL_API int32_t BrentEx(const char *formula, int32_t n, double xlow, double xhigh,
                           double y, double z, int32_t *count, double *roots);
/* Brent on a root list kept inside the library; read it with Brent_VB2. */
OSTREL_API int32_t Brent_VB1(const char *formula, double xlow, double xhigh, double y,
                             double z, int32_t *count);
/* Entry index of the library's root list (0 to 9) after Brent_VB1. */
OSTREL_API double Brent_VB2(int16_t index);

/* Every root of formula = 0 for x in [xlow, xhigh], y and z fixed, each
 * polished to a few units in the last place: simple roots, roots where the
 * formula touches 0 without changing sign, roots closer together than any
 * fixed step, roots at xlow or xhigh and roots at the edge of a stretch
 * where the formula has no value. Poles, jumps and points without a value
 * are never returned. Evaluates through Num_Form_Calc, at most 50000 times.
 *
 * roots[0..] receives the first min(*count, capacity) roots in ascending
 * order; multiplicity (may be NULL) receives for each 1 when the formula
 * changes sign across the root (simple or odd multiplicity; also a root at
 * a bound or at a domain edge) and 2 when it touches 0 there (even
 * multiplicity). A multiple root written out as a polynomial, where the
 * computed formula is rounding noise over a short stretch, is one root in
 * the middle of that stretch. *count receives the number of roots that exist.
 *
 * Returns 0; OSTREL_BUDGET_REACHED (warning, no box) when the search
 * reached its evaluation budget, so that some roots may be missing from the
 * list and the count; else OSTREL_MORE_ROOTS_THAN_ROOM (warning, no box)
 * when more roots exist than capacity; in a fatal box: OSTREL_EMPTY_FORMULA,
 * OSTREL_BAD_BOUNDS when the bounds are not finite or xlow is not below
 * xhigh, OSTREL_BAD_LOOP_COUNT when capacity is negative, count is NULL or
 * roots is NULL with capacity > 0 (capacity 0 only counts); or
 * the fatal code of a formula that does not compile (*count stays 0). */
OSTREL_API int32_t BrentAll(const char *formula, double xlow, double xhigh, double y,
                            double z, int32_t capacity, int32_t *count, double *roots,
                            int32_t *multiplicity);

/* The evaluations of the formula that the last BrentAll of this process
 * made: 0 before the first and after a call refused for its arguments.
 * Like the searches' other working values it is process-wide: read it
 * before the next search. Shows no box. */
OSTREL_API int32_t ostrel_brent_all_evaluations(void);

/* One root (and its mirror about 0) by the secant method from t0 and t1,
 * varying x with y and z fixed. roots[] needs room for 2. A NULL count or
 * roots is refused with OSTREL_BAD_LOOP_COUNT in a fatal box (so in
 * Secant1). */
OSTREL_API int32_t Secant(const char *formula, double t0, double t1, double h, double y,
                          double z, int32_t *count, double *roots);
/* As Secant, varying y with x and z fixed. */
OSTREL_API int32_t Secant1(const char *formula, double t0, double t1, double h,
                           double x, double z, int32_t *count, double *roots);

/* ---- Out-of-process evaluation ------------------------------------------ */

/* Evaluation by a one-shot worker program per call. */
OSTREL_API int32_t Num_Form_CalcTh(const char *formula, double x, double y, double z,
                                   double *result);
/* Evaluation by a worker that stays running for one formula. */
OSTREL_API int32_t Num_Form_CalcCr(const char *formula, double x, double y, double z,
                                   double *result);
/* Hands the formula to a worker on its command line. */
OSTREL_API int32_t Num_Form_CalcMy(const char *formula);
/* The whole root search (as Brent with y = z = 0) run by a worker program.
 * roots[] needs room for 16. */
OSTREL_API int32_t Num_Form_CalcBr(const char *formula, double xlow, double xhigh,
                                   int32_t *count, double *roots);

/* ---- Message box ------------------------------------------------------ */

/* Icons of the library's message box. */
enum { OSTREL_ICON_ERROR = 1, OSTREL_ICON_WARNING = 2 };

/* Shows a modal box: title and text are code page 932, zero-terminated.
 * The call returns when the box has been closed. */
typedef void (*OstrelMessageBoxHandler)(const char *title, const char *text, int icon);

/* Installs the handler through which the library shows its message boxes,
 * and returns the one it replaces. NULL restores the built-in handler, which
 * writes to the controlling terminal (waiting for Enter) when standard
 * input is that terminal and the program is in its foreground, or else to
 * standard error without waiting. */
OSTREL_API OstrelMessageBoxHandler Num_Form_SetMessageBox(OstrelMessageBoxHandler handler);

/* ---- Progress of a search ------------------------------------------------ */

/* Called by a root search (Brent, BrentEx, Brent_VB1, BrentAll, Secant,
 * Secant1) now and then between its evaluations, on the thread that called
 * the search. done is the share of the search's work done so far, from 0
 * to 1, as far as the search can tell (Brent's second, finer pass counts
 * for nine tenths). Return 0 to go on; any other value stops the search,
 * which then returns OSTREL_STOPPED_BY_HOST (125; fatal class, shown in no
 * box: its roots are not complete, and the count written stays as a fatal
 * code leaves it). The handler must not call the library. */
typedef int (*OstrelProgressHandler)(double done);

/* Installs the handler through which the searches report their progress,
 * and returns the one it replaces. With none installed (NULL, the start)
 * the searches run exactly as without this hook. */
OSTREL_API OstrelProgressHandler Num_Form_SetProgress(OstrelProgressHandler handler);

/* ---- Compiled formulas, for any thread ------------------------------------
 *
 * The entries below keep no state between calls and show no box, print
 * nothing and read nothing from the terminal. A compiled formula is
 * immutable: any number of threads may evaluate it and search its roots at
 * once, each call on its own working state. ostrel_compile may run on any
 * thread at any time, except while one of the entries above runs on
 * another thread (those keep their rule: calls must not overlap).
 *
 * A compiled formula answers as Num_Form_Calc answers for the same text: the
 * same value to the bit, the same warning, the same fatal code. */

/* The encodings of a formula text. */
enum { OSTREL_TEXT_UTF8 = 0, OSTREL_TEXT_CP932 = 1 };

/* Size of ostrel_error's message, terminator included. */
#define OSTREL_ERROR_MESSAGE_SIZE 256

/* What went wrong. The caller sets language (OSTREL_LANGUAGE_JAPANESE, 0,
 * in a zeroed struct, or OSTREL_LANGUAGE_ENGLISH); the library fills the
 * rest. offset and length give the bytes of the caller's own text (as
 * passed, before blanks were removed or any conversion) that the code is
 * about: an unknown character or word, a misplaced operator or operand, an
 * unbalanced or empty parenthesis, a function name, an overlong number.
 * Other codes leave offset -1 and length 0. message is the code's message, UTF-8,
 * zero-terminated. */
typedef struct ostrel_error {
    int32_t code;
    int32_t language;
    int32_t offset;
    int32_t length;
    char message[OSTREL_ERROR_MESSAGE_SIZE];
} ostrel_error;

/* A compiled formula. */
typedef struct ostrel_formula ostrel_formula;

/* Compiles text (zero-terminated, UTF-8 or code page 932 as encoding says).
 * Returns the compiled formula, or NULL with the fatal code in *error (when
 * error is not NULL): 109 for a NULL or empty text, 111 past 999 bytes of
 * code page 932, 100 for a character outside the language (also any text
 * that is not valid in its encoding), 102 to 106, 112 to 114; 110 when
 * no memory can be had. On success *error receives code 0. */
OSTREL_API ostrel_formula *ostrel_compile(const char *text, int32_t encoding, ostrel_error *error);

/* Releases a compiled formula; NULL is ignored. No call may use it after. */
OSTREL_API void ostrel_free(ostrel_formula *formula);

/* Evaluates formula at (x, y, z). Returns 0 with the value in *value, or a
 * warning (the formula has no value there) with *value NaN; 109 when
 * formula is NULL, 110 when value is NULL. */
OSTREL_API int32_t ostrel_eval(const ostrel_formula *formula, double x, double y, double z,
                               double *value);

/* Evaluates formula at count points: x[i] with y[i] and z[i], where a NULL
 * y or z array stands for y_fixed or z_fixed at every point. values[i]
 * receives the value, NaN where the point has none; codes[i] (codes may be
 * NULL) receives each point's code as ostrel_eval returns it. Returns 0
 * when every point has a value, else the first warning met; 109 when
 * formula is NULL, 110 when count is negative or x or values is NULL with
 * count above 0. */
OSTREL_API int32_t ostrel_eval_array(const ostrel_formula *formula, int64_t count, const double *x,
                                     const double *y, const double *z, double y_fixed,
                                     double z_fixed, double *values, int32_t *codes);

/* The kinds of a root found by ostrel_roots and ostrel_roots_of, as in
 * BrentAll's multiplicity. */
enum { OSTREL_ROOT_CROSSING = 1, OSTREL_ROOT_TOUCHING = 2 };

/* Every root of formula = 0 for x in [xlow, xhigh], y and z fixed: the
 * search of BrentAll with its results, flags and limits (at most 50000
 * evaluations). roots[0..] receives the first min(*count, capacity) roots in
 * ascending order, kinds (may be NULL) their kinds; *count the number of
 * roots found. Returns 0; 31 when the search reached its evaluation budget
 * (roots may be missing); else 30 when more roots exist than capacity; 109
 * when formula is NULL, 101 when the bounds are not finite or xlow is not
 * below xhigh, 110 when capacity is negative, count is NULL, roots is NULL
 * with capacity > 0, or the search's working memory cannot be had. The
 * progress hook of Num_Form_SetProgress is not asked. */
OSTREL_API int32_t ostrel_roots(const ostrel_formula *formula, double xlow, double xhigh, double y,
                                double z, int32_t capacity, int32_t *count, double *roots,
                                int32_t *kinds);

/* A function of x for ostrel_roots_of. *code is 0 on entry; the function
 * leaves it 0 and returns f(x), or sets a code from 1 to 99 when f has no
 * value at x (the point is skipped), or from 100 up to end the search,
 * which then returns that code. */
typedef double (*ostrel_function)(double x, void *context, int32_t *code);

/* The same search as ostrel_roots on any function; context is handed to
 * every call of function, on the calling thread. Returns as ostrel_roots
 * (109 when function is NULL), or the fatal code function set. */
OSTREL_API int32_t ostrel_roots_of(ostrel_function function, void *context, double xlow,
                                   double xhigh, int32_t capacity, int32_t *count, double *roots,
                                   int32_t *kinds);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_H */
