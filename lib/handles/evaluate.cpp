// ostrel_eval and ostrel_eval_array: a compiled formula replayed on the
// caller's own state (handle.h); the answer per point is Num_Form_Calc's.
// A point copies the slots the replay reads before writing (the constants,
// usually a few) onto its stack; an array runs the array evaluation
// (engine/evaluate_array.h), each step over a chunk of points, on a working
// area that each thread keeps for itself.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "engine/evaluate_array.h"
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

// Points handed to one array evaluation at a time.
constexpr int32_t kArrayBlock = 1024;

// The calling thread's working area (about 190 KB), made at its first array.
// An array evaluation calls nothing that could start another on the same
// thread, so one area per thread serves them all.
ArrayWork *ThreadArrayWork() {
    thread_local std::unique_ptr<ArrayWork> work;
    if (work == nullptr) work.reset(new (std::nothrow) ArrayWork);
    return work.get();
}

struct ArrayCall {
    const ostrel_formula &formula;
    const double *x;
    const double *y;
    const double *z;
    double yFixed;
    double zFixed;
};

// Points first..first+count-1 through the array evaluation; false when no
// working area can be had.
bool EvaluateBlock(const ArrayCall &call, int64_t first, int32_t count, double *values, int32_t *codes) {
    ArrayWork *work = ThreadArrayWork();
    if (work == nullptr) return false;
    ArrayPoints points;
    points.x = call.x + first;
    points.y = call.y != nullptr ? call.y + first : nullptr;
    points.z = call.z != nullptr ? call.z + first : nullptr;
    points.yFixed = call.yFixed;
    points.zFixed = call.zFixed;
    points.count = count;
    int16_t blockCodes[kArrayBlock];
    EvaluateArray(call.formula.record, points, *work, values + first, blockCodes);
    for (int32_t i = 0; i < count; ++i) {
        if (blockCodes[i] != kSuccess) values[first + i] = kNoValue;
        codes[i] = blockCodes[i];
    }
    return true;
}

// The same point by point, for a formula without a record.
void EvaluateEachPoint(const ArrayCall &call, int64_t first, int32_t count, double *values, int32_t *codes) {
    for (int32_t i = 0; i < count; ++i) {
        const int64_t k = first + i;
        double result = kNoValue;
        codes[i] = EvaluatePoint(call.formula, call.x[k], call.y != nullptr ? call.y[k] : call.yFixed,
                                 call.z != nullptr ? call.z[k] : call.zFixed, &result);
        values[k] = codes[i] == kSuccess ? result : kNoValue;
    }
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
    const ArrayCall call{*formula, x, y, z, y_fixed, z_fixed};
    int32_t firstWarning = 0;
    for (int64_t first = 0; first < count; first += kArrayBlock) {
        const auto size = static_cast<int32_t>(std::min<int64_t>(kArrayBlock, count - first));
        int32_t blockCodes[kArrayBlock];
        if (!formula->record.replayable || !EvaluateBlock(call, first, size, values, blockCodes)) {
            EvaluateEachPoint(call, first, size, values, blockCodes);
        }
        for (int32_t i = 0; i < size; ++i) {
            if (firstWarning == 0) firstWarning = blockCodes[i];
        }
        if (codes != nullptr) std::memcpy(codes + first, blockCodes, static_cast<size_t>(size) * sizeof *codes);
    }
    return firstWarning;
}

}  // extern "C"
