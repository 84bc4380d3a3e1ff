// BrentAll: the all-roots search (roots/allroots/) on a formula, with every
// evaluation through the cached entry Num_Form_Calc, on the one search
// state the export keeps for itself.
//
// It checks its arguments the way Brent does (the formula, then the bounds),
// then the capacity and the pointers, and shows its own fatal codes 109, 101
// and 110 in the fatal box. A formula that does not compile ends the search
// at the first evaluation with that code (the evaluation showed its box);
// points without a value are skipped silently. It returns 0; the warning 31
// when the search reached its evaluation budget (in all, or inside one grid
// interval), so that the roots it returns, and their count, may not be all
// there are; else the warning 30 when more roots exist than the caller's
// list holds.

#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "ostrel.h"
#include "roots/allroots/allroots.h"
#include "roots/progress.h"
#include "roots/search_state.h"

namespace ostrel::roots {
namespace {

constexpr int16_t kCodeBadCapacity = engine::kBadLoopCount;
constexpr int16_t kCodeMoreRootsThanCapacity = engine::kMoreRootsThanRoom;
constexpr int16_t kCodeBudgetReached = OSTREL_BUDGET_REACHED;

// The state of BrentAll's searches: one at a time per process, like every
// other entry of the library.
AllRootsState brentAllState;

struct FormulaPoint {
    const char *formula;
    double y;
    double z;
};

int32_t EvaluateFormulaAt(void *context, double x, double *value) {
    const FormulaPoint &point = *static_cast<const FormulaPoint *>(context);
    // The host's progress hook, when one is installed, may end the search
    // here with a fatal code of its own.
    if (progressHandler != nullptr && HostStopsSearch(x)) return kStoppedByHost;
    return Num_Form_Calc(point.formula, x, point.y, point.z, value);
}

}  // namespace
}  // namespace ostrel::roots

extern "C" OSTREL_API int32_t BrentAll(const char *formula, double xlow, double xhigh, double y,
                                       double z, int32_t capacity, int32_t *count,
                                       double *roots, int32_t *multiplicity) {
    using namespace ostrel::roots;
    if (count != nullptr) *count = 0;
    if (formula == nullptr || formula[0] == '\0') return RefuseArguments(kCodeEmptyFormula);
    if (!std::isfinite(xlow) || !std::isfinite(xhigh) || !(xlow < xhigh))
        return RefuseArguments(kCodeBadBounds);
    if (capacity < 0 || count == nullptr || (capacity > 0 && roots == nullptr))
        return RefuseArguments(kCodeBadCapacity);

    FormulaPoint point{formula, y, z};
    BeginCountedProgress(kAllRootsBudget, kProgressInterval);
    const AllRootsOutcome outcome = FindAllRoots(brentAllState, EvaluateFormulaAt, &point, xlow, xhigh,
                                                 capacity, roots, multiplicity);
    if (outcome.code != 0) return outcome.code;
    *count = outcome.rootCount;
    // A list cut short by the budget is never passed off as complete; that
    // warning comes first, as the count itself may then be short.
    if (outcome.budgetSpent || outcome.intervalBudgetSpent) return kCodeBudgetReached;
    return outcome.rootCount > capacity ? kCodeMoreRootsThanCapacity : 0;
}
