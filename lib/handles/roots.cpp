// ostrel_roots and ostrel_roots_of: the all-roots search (roots/allroots/)
// on a compiled formula or on the caller's function, each search on a state
// of its own, allocated for the call. The arguments are checked as BrentAll
// checks them, and the outcome becomes BrentAll's code: 31 when the budget
// ended the search, else 30 when more roots exist than room.
#include <cmath>
#include <memory>
#include <new>

#include "handles/handle.h"
#include "roots/allroots/allroots.h"

namespace ostrel::handles {

namespace {

using namespace ostrel::engine;
using ostrel::roots::AllRootsOutcome;
using ostrel::roots::AllRootsState;

struct FormulaPoint {
    const ostrel_formula *formula;
    double y;
    double z;
};

// Num_Form_Calc's answer: the value only with code 0.
int32_t EvaluateFormulaAt(void *context, double x, double *value) {
    const FormulaPoint &point = *static_cast<const FormulaPoint *>(context);
    double result = 0.0;
    const int32_t code = EvaluatePoint(*point.formula, x, point.y, point.z, &result);
    if (code == kSuccess) *value = result;
    return code;
}

struct FunctionOfX {
    ostrel_function function;
    void *context;
};

// A negative code from the caller's function counts as no value at x.
int32_t EvaluateFunctionAt(void *context, double x, double *value) {
    const FunctionOfX &f = *static_cast<const FunctionOfX *>(context);
    int32_t code = 0;
    const double result = f.function(x, f.context, &code);
    if (code == kSuccess) *value = result;
    if (code < 0) return OSTREL_FORMULA_ERROR;
    return code;
}

int32_t CheckArguments(double xlow, double xhigh, int32_t capacity, const int32_t *count, const double *roots) {
    if (!std::isfinite(xlow) || !std::isfinite(xhigh) || !(xlow < xhigh)) return kBadBounds;
    if (capacity < 0 || count == nullptr || (capacity > 0 && roots == nullptr)) return OSTREL_BAD_LOOP_COUNT;
    return kSuccess;
}

int32_t Search(ostrel::roots::AllRootsEvaluator evaluate, void *context, double xlow, double xhigh,
               int32_t capacity, int32_t *count, double *roots, int32_t *kinds) {
    const int32_t refused = CheckArguments(xlow, xhigh, capacity, count, roots);
    if (refused != kSuccess) return refused;
    // About 4 MB: never on a thread's stack.
    std::unique_ptr<AllRootsState> state(new (std::nothrow) AllRootsState);
    if (state == nullptr) return OSTREL_BAD_LOOP_COUNT;
    const AllRootsOutcome outcome =
        ostrel::roots::FindAllRoots(*state, evaluate, context, xlow, xhigh, capacity, roots, kinds);
    if (outcome.code != kSuccess) return outcome.code;
    *count = outcome.rootCount;
    if (outcome.budgetSpent || outcome.intervalBudgetSpent) return OSTREL_BUDGET_REACHED;
    if (outcome.rootCount > capacity) return OSTREL_MORE_ROOTS_THAN_ROOM;
    return kSuccess;
}

}  // namespace

}  // namespace ostrel::handles

using namespace ostrel::handles;

extern "C" {

OSTREL_API int32_t ostrel_roots(const ostrel_formula *formula, double xlow, double xhigh, double y,
                                double z, int32_t capacity, int32_t *count, double *roots,
                                int32_t *kinds) {
    if (count != nullptr) *count = 0;
    if (formula == nullptr) return ostrel::engine::kEmptyFormula;
    FormulaPoint point{formula, y, z};
    return Search(EvaluateFormulaAt, &point, xlow, xhigh, capacity, count, roots, kinds);
}

OSTREL_API int32_t ostrel_roots_of(ostrel_function function, void *context, double xlow,
                                   double xhigh, int32_t capacity, int32_t *count, double *roots,
                                   int32_t *kinds) {
    if (count != nullptr) *count = 0;
    if (function == nullptr) return ostrel::engine::kEmptyFormula;
    FunctionOfX f{function, context};
    return Search(EvaluateFunctionAt, &f, xlow, xhigh, capacity, count, roots, kinds);
}

}  // extern "C"
