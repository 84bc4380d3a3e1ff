// ostrel_eval and ostrel_eval_array: a compiled formula replayed on the
// caller's own slots (handle.h). Each call copies the slots the replay reads
// before writing (the constants, usually a few) onto its stack and touches
// nothing else; the answer per point is Num_Form_Calc's.
#include <cmath>
#include <cstring>
#include <limits>

#include "handles/handle.h"

namespace ostrel::handles {

namespace {

using namespace ostrel::engine;

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A formula without a record: the engine evaluates its text, under the
// lock, and forgets the tables it compiled for it.
int32_t EvaluateText(const ostrel_formula &formula, double x, double y, double z, double *value) {
    std::lock_guard<std::mutex> hold(EngineLock());
    const int16_t code = CheckFormula(formula.text, x, y, z);
    *value = engineState.result;
    ForgetCompiledFormula();
    return code;
}

}  // namespace

int32_t EvaluatePoint(const ostrel_formula &formula, double x, double y, double z, double *value) {
    const EvaluationRecord &rec = formula.record;
    if (!rec.replayable) return EvaluateText(formula, x, y, z, value);
    double slots[kSlotCount];
    std::memcpy(slots, rec.slots, static_cast<size_t>(formula.prefix) * sizeof slots[0]);
    return ReplayOnOwnSlots(rec, slots, x, y, z, value);
}

}  // namespace ostrel::handles

using namespace ostrel::handles;

extern "C" {

OSTREL_API int32_t ostrel_eval(const ostrel_formula *formula, double x, double y, double z,
                               double *value) {
    if (formula == nullptr) return ostrel::engine::kEmptyFormula;
    if (value == nullptr) return OSTREL_BAD_LOOP_COUNT;
    double result = kNoValue;
    const int32_t code = EvaluatePoint(*formula, x, y, z, &result);
    *value = code == 0 ? result : kNoValue;
    return code;
}

OSTREL_API int32_t ostrel_eval_array(const ostrel_formula *formula, int64_t count, const double *x,
                                     const double *y, const double *z, double y_fixed,
                                     double z_fixed, double *values, int32_t *codes) {
    if (formula == nullptr) return ostrel::engine::kEmptyFormula;
    if (count < 0 || (count > 0 && (x == nullptr || values == nullptr))) return OSTREL_BAD_LOOP_COUNT;
    int32_t first = 0;
    for (int64_t i = 0; i < count; ++i) {
        double result = kNoValue;
        const int32_t code = EvaluatePoint(*formula, x[i], y != nullptr ? y[i] : y_fixed,
                                           z != nullptr ? z[i] : z_fixed, &result);
        values[i] = code == 0 ? result : kNoValue;
        if (codes != nullptr) codes[i] = code;
        if (first == 0) first = code;
    }
    return first;
}

}  // extern "C"
