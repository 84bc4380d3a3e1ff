// The formula engine's internal interface: the one process-wide record
// EngineState, the three stages that every evaluation runs on it
// (normalise, compile, evaluate), the evaluator's and the function
// library's routines, and the message box of the return codes.
//
// Everything here works on EngineState alone; stages report through its
// returnCode (0 success, 1..99 warning, 100.. fatal) and a fatal code stops
// the caller at once. The engine allocates nothing: every table has the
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
constexpr int16_t kMoreRootsThanRoom = OSTREL_MORE_ROOTS_THAN_ROOM;

// Fatal codes.
constexpr int16_t kFirstFatal = OSTREL_FIRST_FATAL;
constexpr int16_t kBadWord = OSTREL_BAD_WORD;
constexpr int16_t kBadBounds = OSTREL_BAD_BOUNDS;
constexpr int16_t kMissingOpening = OSTREL_MISSING_OPENING;
constexpr int16_t kMissingClosing = OSTREL_MISSING_CLOSING;
constexpr int16_t kEmptyParentheses = OSTREL_EMPTY_PARENTHESES;
constexpr int16_t kMisplacedOperator = OSTREL_MISPLACED_OPERATOR;
constexpr int16_t kBadOperand = OSTREL_BAD_OPERAND;
constexpr int16_t kEmptyFormula = OSTREL_EMPTY_FORMULA;
constexpr int16_t kBadLoopCount = OSTREL_BAD_LOOP_COUNT;
constexpr int16_t kFormulaTooLong = OSTREL_FORMULA_TOO_LONG;
constexpr int16_t kTooManyPairs = OSTREL_TOO_MANY_PAIRS;
constexpr int16_t kTooManyValues = OSTREL_TOO_MANY_VALUES;
constexpr int16_t kLiteralTooLong = OSTREL_LITERAL_TOO_LONG;
constexpr int16_t kStoppedByHost = OSTREL_STOPPED_BY_HOST;  // no box shows it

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
    int16_t segmentStart;
    int16_t segmentEnd;
    char operatorClass[2];   // the two operators of the current pass
    bool operationDone;      // the stretch performed at least one operation
    bool closingEnabled;     // the stretch is the inside of a pair
    int16_t operatorPosition;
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
inline bool IsFatal(int16_t code) { return code >= kFirstFatal; }
inline bool IsWarning(int16_t code) { return code >= 1 && code < kFirstFatal; }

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

// The cached path of Num_Form_Calc, Num_Form_CalcA and Num_Form_CalcMs:
// compiles only when the normalised text differs from previousFormula,
// shows fatal codes (and warnings when showWarnings is 1), writes *result
// only with code 0. Returns the code.
int32_t CalculateFormula(const char *text, double x, double y, double z, double *result);

// Num_Form_Calc itself, for the library's own callers: a direct call that
// needs no lookup of the exported name.
int32_t CalculateShowingFatal(const char *text, double x, double y, double z, double *result);

// Runs normalise, compile and evaluate on text at (x, y, z) without showing
// any box and without reading or writing previousFormula; leaves the code in
// returnCode (and returns it) and the value in result. Meant for a module
// that keeps an EngineState of its own. Inside a process that also uses the
// cached entries, call ForgetCompiledFormula afterwards: the compiled
// tables no longer belong to previousFormula.
int16_t CheckFormula(const char *text, double x, double y, double z);

// Empties previousFormula, so that the next cached call compiles again.
void ForgetCompiledFormula();

// Shows returnCode in the library's message box: "エラーコード＝", the code
// and its message, titled as fatal (code above 99) or warning.
void ShowErrorMessage();

// The message of a code (code page 932, with its two leading blanks), or
// nullptr when the code has none.
const char *MessageOfCode(int code);

// ---- The evaluator -------------------------------------------------------

// Evaluates the stretch s..e of formula and leaves its value as the most
// recent entry of values; with closing enabled it then eats the enclosing
// parentheses and applies functionCode.
void EvaluateSegment(int16_t s, int16_t e, bool closing);

// One left-to-right pass over s..e for the operators first and second.
void ReduceOperators(int16_t s, int16_t e, char first, char second);

// Reads the operand starting at r (not beyond e) into rightValue and
// rightEnd. Returns true when it found a sign after "^" instead (the sign
// stays unread); sets 105 or 106 when there is no operand.
bool ReadRightOperand(int16_t r, int16_t e, char currentOperator);

// The small operations through which every evaluation passes.
double ReadVariable(int16_t position);            // x, y or z at position; eats it
double LookUpValue(int16_t start, int16_t end);  // value whose span is start..end, else 0
double ReadLiteral(int16_t first, int16_t last);  // converts and eats a literal; 114 past 43
double PerformOperation(char op, double left, double right);
void AppendValue(int16_t start, int16_t end, double value);  // 113 when full

// ---- The function library ------------------------------------------------

// Function codes 1..33 of the names before a "(" at position p.
void MatchFunctionName(int16_t p);
void MatchHyperbolicName(int16_t p);

// Applies functionCode to the most recent value and eats the name before p.
void ApplyFunction(int16_t p);

// The functions' values and guards (FunctionValue, ClampExpArgument,
// ClampToUnit, UnitBySign, TruncateToInt32) are in function_values.h.

}  // namespace ostrel::engine
