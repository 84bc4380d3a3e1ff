// RunStages: copy → normalise → compile → evaluate, with each entry's stop
// rules. With the compile cache in use, a normalised text that was compiled
// last is not compiled again, and its evaluation replays the record that
// its first evaluation made.
#include "engine/stages.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/record.h"

namespace ostrel::engine {

namespace {

// After a stage: a fatal code stops the sequence. Each code is shown as the
// rules say.
bool StageStops(const StopRules &rules) {
    const int16_t code = engineState.returnCode;
    if (IsFatal(code)) {
        if (rules.showFatal) ShowErrorMessage();
        return true;
    }
    if (IsWarning(code) && rules.showWarnings) ShowErrorMessage();
    return false;
}

bool FormulaIsCompiled() {
    const EngineState &st = engineState;
    return st.formula[0] != '\0' && std::strcmp(st.formula, st.previousFormula) == 0;
}

// Remembers text (copied whole into formula before, so at most 999 bytes)
// as a typed form of the recorded formula.
void RememberTypedText(const char *text) {
    EvaluationRecord &rec = evaluationRecord;
    if (!rec.replayable) return;
    std::memcpy(rec.typedText, text, std::strlen(text) + 1);
}

bool CopyStage(const char *formula, const StopRules &rules) {
    CopyFormula(formula);
    if (StageStops(rules)) return false;
    if (rules.emptyIsFatal && engineState.formula[0] == '\0') {
        SetReturnCode(kEmptyFormula);
        StageStops(rules);
        return false;
    }
    return true;
}

// Compiles unless the cache holds the compile of this normalised text
// already; *reused tells which.
bool CompileStage(const StopRules &rules, bool *reused) {
    EngineState &st = engineState;
    *reused = rules.cache == CompileCache::kReuse && FormulaIsCompiled();
    if (*reused) return true;
    if (rules.cache != CompileCache::kIgnore) ForgetCompiledFormula();
    CompileFormula();
    if (rules.cache == CompileCache::kReuse && st.returnCode == kSuccess) {
        std::memcpy(st.previousFormula, st.formula, static_cast<size_t>(st.length) + 1);
    }
    return !StageStops(rules);
}

void Deliver(const StopRules &rules, double *result) {
    const int16_t code = engineState.returnCode;
    if (result == nullptr) return;
    if ((rules.delivery == Delivery::kOnSuccess && code == kSuccess) ||
        (rules.delivery == Delivery::kUnlessFatal && !IsFatal(code))) {
        *result = engineState.result;
    }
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

int16_t RunStages(const char *formula, const Variables &at, const StopRules &rules, double *result) {
    EngineState &st = engineState;
    st.x = at.x;
    st.y = at.y;
    st.z = at.z;
    if (!CopyStage(formula, rules)) return st.returnCode;

    NormaliseFormula();
    if (StageStops(rules)) return st.returnCode;

    bool reused = false;
    if (!CompileStage(rules, &reused) || !rules.evaluate) return st.returnCode;

    if (rules.cache != CompileCache::kReuse) {
        EvaluateFormula();
    } else if (!reused) {
        EvaluateAndRecord();
        RememberTypedText(formula);
    } else if (evaluationRecord.replayable) {
        RememberTypedText(formula);
        return static_cast<int16_t>(ReplayAndDeliver(result));
    } else {
        EvaluateFormula();  // no record could be made: the text is evaluated
    }
    StageStops(rules);
    Deliver(rules, result);
    return st.returnCode;
}

}  // namespace ostrel::engine
