// The six evaluation entries and the paths they share.
//
// Who shows what and who gets the value:
//   Num_Form_Calc                  fatal box;          value only with code 0
//   Num_Form_CalcA, Num_Form_CalcMs fatal and warning;  value only with code 0
//   Num_Form_Calc1, Num_Form_Calc2  fatal box;          value with 0 or a warning
//   Num_Form_Calc3                 no box;             value printed, never returned
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/evaluate_array.h"
#include "engine/record.h"
#include "engine/stages.h"
#include "numberformat.h"
#include "ostrel.h"

namespace ostrel::engine {

namespace {

void SetVariables(double x, double y, double z) {
    engineState.x = x;
    engineState.y = y;
    engineState.z = z;
}

void PrintNumbers(const double *numbers, int count) {
    char text[zerkon::format::kStreamNumberMax];
    for (int i = 0; i < count; ++i) {
        if (i > 0) std::fputs("  ", stdout);
        zerkon::format::StreamNumber(numbers[i], text);
        std::fputs(text, stdout);
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// The entries' stop rules. The cached entries show fatal codes, and
// warnings when asked to; Num_Form_Calc1 and Num_Form_Calc2 show fatal
// codes and return the value also after a warning; Num_Form_Calc3 shows
// nothing; CheckFormula shows nothing and leaves the cache alone.
StopRules CachedRules() {
    return StopRules{true, true, true, engineState.showWarnings == 1, CompileCache::kReuse,
                     Delivery::kOnSuccess};
}
constexpr StopRules kArrayRules{true, false, true, false, CompileCache::kForget, Delivery::kUnlessFatal};
constexpr StopRules kPrintingRules{true, false, false, false, CompileCache::kForget, Delivery::kNever};
constexpr StopRules kCheckRules{true, false, false, false, CompileCache::kIgnore, Delivery::kUnlessFatal};

}  // namespace

// Any text but the one typed for the recorded formula runs the stages with
// the compile cache. Out of line, so that the replay of a recorded text
// runs without this path's frame.
// The point is read back from EngineState, where CalculateFormula has put
// it: the replay's path then keeps nothing across its comparison of texts.
[[gnu::noinline]] int32_t CalculateFromText(const char *text, double *result) {
    const EngineState &st = engineState;
    return RunStages(text, Variables{st.x, st.y, st.z}, CachedRules(), result);
}

int32_t ShowCachedCode() {
    const int16_t code = engineState.returnCode;
    if (IsFatal(code) || (IsWarning(code) && engineState.showWarnings == 1)) ShowErrorMessage();
    return code;
}

// The cached path of Num_Form_Calc, Num_Form_CalcA and Num_Form_CalcMs:
// compiles only when the normalised text differs from previousFormula,
// shows fatal codes (and warnings when showWarnings is 1), writes *result
// only with code 0. Returns the code.
//
// A text typed as the one compiled last replays that compile's record at
// once: no normalisation, no compilation, no pass over the text. The replay
// compares the texts itself and returns straight to the entry's caller.
static int32_t CalculateFormula(const char *text, double x, double y, double z, double *result) {
    SetVariables(x, y, z);
    return ReplayTypedText(text, result);
}

const EvaluationRecord *RecordAnsweringText(const char *text) {
    return IsRecordedText(text) ? &evaluationRecord : nullptr;
}

int32_t CalculateShowingFatal(const char *text, double x, double y, double z, double *result) {
    engineState.showWarnings = 0;
    return CalculateFormula(text, x, y, z, result);
}

int16_t CheckFormula(const char *text, double x, double y, double z, double *result) {
    return RunStages(text, Variables{x, y, z}, kCheckRules, result);
}

}  // namespace ostrel::engine

using namespace ostrel::engine;

extern "C" {

OSTREL_API int32_t Num_Form_Calc(const char *formula, double x, double y, double z,
                                 double *result) {
    return CalculateShowingFatal(formula, x, y, z, result);
}

OSTREL_API int32_t Num_Form_CalcA(const char *formula, double x, double y, double z,
                                  double *result) {
    engineState.showWarnings = 1;
    return CalculateFormula(formula, x, y, z, result);
}

OSTREL_API int32_t Num_Form_CalcMs(const char *formula, double x, double y, double z,
                                   double *result) {
    return Num_Form_CalcA(formula, x, y, z, result);
}

// No test for an empty formula here: an empty or blank formula reaches the
// compiler and ends with 104. A null array reads as x = y = z = 0 and
// receives nothing.
OSTREL_API int32_t Num_Form_Calc1(const char *formula, double *xyzr) {
    const Variables at = xyzr != nullptr ? Variables{xyzr[0], xyzr[1], xyzr[2]} : Variables{0.0, 0.0, 0.0};
    return RunStages(formula, at, kArrayRules, xyzr != nullptr ? &xyzr[3] : nullptr);
}

OSTREL_API int32_t Num_Form_Calc2(const char *formula, double *xyzr) {
    return Num_Form_Calc1(formula, xyzr);
}

// Prints "x  y  z" and "result  result" in the console notation, then
// waits for one character of standard input (none at its end). Returns 0
// also after a warning; the value never reaches the caller.
OSTREL_API int32_t Num_Form_Calc3(const char *formula, double x, double y, double z,
                                  double /*unused*/) {
    const int16_t code = RunStages(formula, Variables{x, y, z}, kPrintingRules, nullptr);
    if (IsFatal(code)) return code;

    const double variables[3] = {x, y, z};
    const double results[2] = {engineState.result, engineState.result};
    PrintNumbers(variables, 3);
    PrintNumbers(results, 2);
    std::getchar();
    return 0;
}

}  // extern "C"
