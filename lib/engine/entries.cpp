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
#include "engine/record.h"
#include "numberformat.h"
#include "ostrel.h"

namespace ostrel::engine {

namespace {

// After a stage: a fatal code is shown and stops the call; a warning is
// shown only when the cached entry asked for warnings.
bool StageStops() {
    const int16_t code = engineState.returnCode;
    if (IsFatal(code)) {
        ShowErrorMessage();
        return true;
    }
    if (IsWarning(code) && engineState.showWarnings == 1) ShowErrorMessage();
    return false;
}

bool FormulaIsCompiled() {
    const EngineState &st = engineState;
    return st.formula[0] != '\0' && std::strcmp(st.formula, st.previousFormula) == 0;
}

void SetVariables(double x, double y, double z) {
    engineState.x = x;
    engineState.y = y;
    engineState.z = z;
}

// Normalise, compile and evaluate without the compile cache, stopping at
// the first fatal code. Compiling replaces the tables that previousFormula
// names, so the cache is emptied first: a cached entry called next compiles
// again instead of evaluating its formula with these tables.
void RunUncachedStages(bool showFatal) {
    NormaliseFormula();
    if (IsFatal(engineState.returnCode)) {
        if (showFatal) ShowErrorMessage();
        return;
    }
    ForgetCompiledFormula();
    CompileFormula();
    if (IsFatal(engineState.returnCode)) {
        if (showFatal) ShowErrorMessage();
        return;
    }
    EvaluateFormula();
    if (IsFatal(engineState.returnCode) && showFatal) ShowErrorMessage();
}

// The caller's text is the one whose normalised form was compiled and
// recorded last: the call needs neither normalisation nor the text.
// strcmp reads the caller's text no further than the recorded one's end.
bool IsRecordedText(const char *text) {
    const EvaluationRecord &rec = evaluationRecord;
    return text != nullptr && rec.replayable && rec.typedText[0] != '\0' &&
           std::strcmp(text, rec.typedText) == 0;
}

// Remembers text (copied whole into formula before, so at most 999 bytes)
// as a typed form of the recorded formula.
void RememberTypedText(const char *text) {
    EvaluationRecord &rec = evaluationRecord;
    if (!rec.replayable) return;
    std::memcpy(rec.typedText, text, std::strlen(text) + 1);
}

int32_t DeliverResult(double *result) {
    if (engineState.returnCode == kSuccess) {
        if (result != nullptr) *result = engineState.result;
        return kSuccess;
    }
    return ShowCachedCode();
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

}  // namespace

void CopyFormula(const char *text) {
    EngineState &st = engineState;
    SetReturnCode(kSuccess);
    evaluationRecord.formulaIsEaten = false;
    size_t length = text != nullptr ? strnlen(text, kFormulaSize) : 0;
    if (length > static_cast<size_t>(kFormulaMax)) {
        length = kFormulaMax;
        SetReturnCode(kFormulaTooLong);
    }
    if (length > 0) std::memcpy(st.formula, text, length);
    st.formula[length] = '\0';
}

void ForgetCompiledFormula() {
    engineState.previousFormula[0] = '\0';
    ForgetEvaluationRecord();
}

namespace {

// Any text but the one typed for the recorded formula is normalised; when
// its normalised form is the one compiled last, the record replays it too
// (and the text is remembered); otherwise it is compiled, and the textual
// evaluation of this first point makes the record. Out of line, so that
// the replay of a recorded text runs without this path's frame.
[[gnu::noinline]] int32_t CalculateFromText(const char *text, double *result) {
    EngineState &st = engineState;
    CopyFormula(text);
    if (StageStops()) return st.returnCode;
    if (st.formula[0] == '\0') {
        SetReturnCode(kEmptyFormula);
        ShowErrorMessage();
        return st.returnCode;
    }

    NormaliseFormula();
    if (StageStops()) return st.returnCode;

    if (FormulaIsCompiled()) {
        if (evaluationRecord.replayable) {
            RememberTypedText(text);
            return ReplayAndDeliver(result);
        }
        EvaluateFormula();  // no record could be made: the text is evaluated
        return DeliverResult(result);
    }

    ForgetCompiledFormula();
    CompileFormula();
    if (st.returnCode == kSuccess) {
        std::memcpy(st.previousFormula, st.formula, static_cast<size_t>(st.length) + 1);
    }
    if (StageStops()) return st.returnCode;
    EvaluateAndRecord();
    RememberTypedText(text);
    return DeliverResult(result);
}

}  // namespace

int32_t ShowCachedCode() {
    StageStops();
    return engineState.returnCode;
}

// A text typed as the one compiled last replays that compile's record at
// once: no normalisation, no compilation, no pass over the text. Both ends
// are tail calls, so the replay returns straight to the entry's caller.
int32_t CalculateFormula(const char *text, double x, double y, double z, double *result) {
    SetVariables(x, y, z);
    if (IsRecordedText(text)) return ReplayAndDeliver(result);
    return CalculateFromText(text, result);
}

int32_t CalculateShowingFatal(const char *text, double x, double y, double z, double *result) {
    engineState.showWarnings = 0;
    return CalculateFormula(text, x, y, z, result);
}

int16_t CheckFormula(const char *text, double x, double y, double z) {
    SetVariables(x, y, z);
    CopyFormula(text);
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    NormaliseFormula();
    if (!IsFatal(engineState.returnCode)) CompileFormula();
    if (!IsFatal(engineState.returnCode)) EvaluateFormula();
    return engineState.returnCode;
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
    CopyFormula(formula);
    if (xyzr != nullptr) {
        SetVariables(xyzr[0], xyzr[1], xyzr[2]);
    } else {
        SetVariables(0.0, 0.0, 0.0);
    }
    if (IsFatal(engineState.returnCode)) {
        ShowErrorMessage();
        return engineState.returnCode;
    }
    RunUncachedStages(true);
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    if (xyzr != nullptr) xyzr[3] = engineState.result;
    return engineState.returnCode;
}

OSTREL_API int32_t Num_Form_Calc2(const char *formula, double *xyzr) {
    return Num_Form_Calc1(formula, xyzr);
}

// Prints "x  y  z" and "result  result" in the console notation, then
// waits for one character of standard input (none at its end). Returns 0
// also after a warning; the value never reaches the caller.
OSTREL_API int32_t Num_Form_Calc3(const char *formula, double x, double y, double z,
                                  double /*unused*/) {
    CopyFormula(formula);
    SetVariables(x, y, z);
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;
    RunUncachedStages(false);
    if (IsFatal(engineState.returnCode)) return engineState.returnCode;

    const double variables[3] = {x, y, z};
    const double results[2] = {engineState.result, engineState.result};
    PrintNumbers(variables, 3);
    PrintNumbers(results, 2);
    std::getchar();
    return 0;
}

}  // extern "C"
