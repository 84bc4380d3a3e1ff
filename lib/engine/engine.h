// The formula engine's internal interface: the one process-wide record
// EngineState, the stages that every evaluation runs on it (copy,
// normalise, compile, evaluate; stages.h runs them in sequence), the
// function library's routines, and the message box of the return codes.
// The compiled form of a formula is in record.h.
//
// Everything here works on EngineState alone; stages report through its
// returnCode (OSTREL_SUCCESS, a warning, or a code that OSTREL_IS_FATAL
// calls fatal) and a fatal code stops the caller at once. The engine allocates nothing: every table has the
// fixed size below and ends in a fatal code of its own when it is full.
//
// The engine and the platform objects link on their own (they need nothing
// else of the library), so a module that links them statically gets an
// EngineState of its own.
#pragma once

#include <cstdint>

#include "ostrel.h"

namespace ostrel::engine {

// ---- Limits of the record ----------------------------------------------

constexpr int kFormulaSize = 1000;       // formula text buffers, terminator included
constexpr int kFormulaMax = 999;         // longest formula, also after π has grown it
constexpr int kPairMax = 256;            // pairs of parentheses
constexpr int kValueMax = 300;           // computed values in one evaluation
constexpr int kNumberTextSize = 44;      // numeric literal scratch, terminator included
constexpr int kLiteralMax = 43;          // longest numeric literal
constexpr int kVocabularyCount = 60;     // words a formula may consist of
constexpr int kVocabularyWordSize = 10;  // bytes per word, zero-padded
constexpr int kMessageSize = 256;        // text of one message box

// ---- Return codes ------------------------------------------------------
//
// The engine's names of the codes of ostrel.h, whose enum holds the numbers;
// their messages and classes are in the table of codes (engine/codes.h).

// Warnings (the formula has no value at the point; a fallback is used).
constexpr int16_t kSuccess = OSTREL_SUCCESS;
constexpr int16_t kNegativeRoot = OSTREL_NEGATIVE_ROOT;
constexpr int16_t kAsinRange = OSTREL_ASIN_RANGE;
constexpr int16_t kAcosRange = OSTREL_ACOS_RANGE;
constexpr int16_t kAcosecRange = OSTREL_ACOSEC_RANGE;
constexpr int16_t kAsecRange = OSTREL_ASEC_RANGE;
constexpr int16_t kAtanhRange = OSTREL_ATANH_RANGE;
constexpr int16_t kAcoshRange = OSTREL_ACOSH_RANGE;
constexpr int16_t kAcothRange = OSTREL_ACOTH_RANGE;
constexpr int16_t kAsechRange = OSTREL_ASECH_RANGE;
constexpr int16_t kAcosechRange = OSTREL_ACOSECH_RANGE;
constexpr int16_t kLogRange = OSTREL_LOG_RANGE;
constexpr int16_t kDivisionByZero = OSTREL_DIVISION_BY_ZERO;
constexpr int16_t kExpTooLarge = OSTREL_EXP_TOO_LARGE;
constexpr int16_t kExpTooSmall = OSTREL_EXP_TOO_SMALL;

// Fatal codes.
constexpr int16_t kBadWord = OSTREL_BAD_WORD;
constexpr int16_t kBadBounds = OSTREL_BAD_BOUNDS;
constexpr int16_t kMissingOpening = OSTREL_MISSING_OPENING;
constexpr int16_t kMissingClosing = OSTREL_MISSING_CLOSING;
constexpr int16_t kEmptyParentheses = OSTREL_EMPTY_PARENTHESES;
constexpr int16_t kMisplacedOperator = OSTREL_MISPLACED_OPERATOR;
constexpr int16_t kBadOperand = OSTREL_BAD_OPERAND;
constexpr int16_t kEmptyFormula = OSTREL_EMPTY_FORMULA;
constexpr int16_t kFormulaTooLong = OSTREL_FORMULA_TOO_LONG;
constexpr int16_t kTooManyPairs = OSTREL_TOO_MANY_PAIRS;
constexpr int16_t kTooManyValues = OSTREL_TOO_MANY_VALUES;
constexpr int16_t kLiteralTooLong = OSTREL_LITERAL_TOO_LONG;

// ---- The record ----------------------------------------------------------

struct Pair {
    int16_t open;   // position of "("
    int16_t close;  // position of ")"
    int16_t level;  // 1 for a pair holding no pair, else 1 + highest level inside
};

struct Value {
    int16_t start;  // first position of the text the value stands for
    int16_t end;    // last position
    double value;
};

struct EngineState {
    char formula[kFormulaSize];  // the current formula; normalised in place, then eaten by "$"
    double x;
    double y;
    double z;
    double result;
    int16_t returnCode;
    int16_t showWarnings;                // 1: the cached path shows warnings too
    char previousFormula[kFormulaSize];  // normalised text whose compiled tables are current
    double pi;                           // 3.14159, used by acot
    const char vocabulary[kVocabularyCount][kVocabularyWordSize];
    char workText[kFormulaSize];
    char checkText[kFormulaSize];
    int16_t length;  // bytes of the normalised formula

    // Compiled tables.
    Pair pairs[kPairMax];
    int16_t pairCount;
    int16_t maxLevel;

    // One evaluation.
    Value values[kValueMax];
    int16_t valueCount;
    char numberText[kNumberTextSize];
    int16_t functionCode;

    // The evaluator's scratch: meaningless between calls.
    bool operationDone;      // the stretch performed at least one operation
    double leftValue;
    int16_t leftStart;
    double rightValue;
    int16_t rightEnd;
    char exponentSign;  // the sign read after "^", or 0
};

// The one process-wide instance. Initial values: formula "y-sin(x+1)-x/2",
// x, y, z = 1, 2, 3, pi = 3.14159, everything else empty or 0. Never reset.
extern EngineState engineState;

// The one place that sets a code.
inline void SetReturnCode(int16_t code) { engineState.returnCode = code; }
inline bool IsFatal(int16_t code) { return OSTREL_IS_FATAL(code); }
inline bool IsWarning(int16_t code) { return code >= 1 && !OSTREL_IS_FATAL(code); }

// ---- Stages --------------------------------------------------------------

// Copies text into formula. Ends with 0, or 111 when the text is longer than
// 999 bytes (formula then holds its first 999 bytes). A null text copies as
// the empty formula.
void CopyFormula(const char *text);

// Removes blanks (half- and full-width), replaces each π by 3.1416, lowers
// the case, sets length and workText, and checks that the text consists of
// vocabulary words. Ends with 0, 100, or 111 when π grows the text past 999.
void NormaliseFormula();

// Pairs the parentheses of the normalised text into pairs, pairCount and
// maxLevel. Ends with 0, 102, 103, 104, or 112 past 256 pairs.
void CompileFormula();

// Computes result from the compiled tables and x, y, z. Ends with 0, a
// warning, or 100, 105, 106, 113 (past 300 values), 114 (a literal past 43).
void EvaluateFormula();

// Shows returnCode when the cached entry shows it (a fatal code always, a
// warning when showWarnings is 1) and returns it.
int32_t ShowCachedCode();

// Num_Form_Calc itself, for the library's own callers: a direct call that
// needs no lookup of the exported name.
int32_t CalculateShowingFatal(const char *text, double x, double y, double z, double *result);

// Runs normalise, compile and evaluate on text at (x, y, z) without showing
// any box and without reading or writing previousFormula; leaves the code in
// returnCode (and returns it) and the value in result, and writes the value
// to *result (when not null) unless the code is fatal. Meant for a module
// that keeps an EngineState of its own. Inside a process that also uses the
// cached entries, call ForgetCompiledFormula afterwards: the compiled
// tables no longer belong to previousFormula.
int16_t CheckFormula(const char *text, double x, double y, double z, double *result = nullptr);

// Empties previousFormula, so that the next cached call compiles again.
void ForgetCompiledFormula();

// Shows returnCode in the library's message box: "エラーコード＝", the code
// and its message, titled as fatal (OSTREL_IS_FATAL) or warning.
void ShowErrorMessage();

// The message of a code (code page 932, with its two leading blanks), or
// nullptr when the code has none.
const char *MessageOfCode(int code);

// ---- The function library ------------------------------------------------

// Function codes 1..33 of the names before a "(" at position p.
void MatchFunctionName(int16_t p);
void MatchHyperbolicName(int16_t p);

// Applies functionCode to the most recent value and eats the name before p.
void ApplyFunction(int16_t p);

// The functions' values and guards (FunctionValue, ClampExpArgument,
// ClampToUnit, UnitBySign, TruncateToInt32) are in function_values.h.

}  // namespace ostrel::engine
