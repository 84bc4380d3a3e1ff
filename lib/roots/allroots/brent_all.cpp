// BrentAll: the all-roots search (roots/allroots/) on a formula, with every
// evaluation through the cached entry Num_Form_Calc, on the one search
// state the export keeps for itself.
//
// It checks its arguments the way Brent does (the formula, then the bounds),
// then the capacity and the pointers, and shows its own fatal codes
// (OSTREL_EMPTY_FORMULA, OSTREL_BAD_BOUNDS, OSTREL_BAD_LOOP_COUNT) in the
// fatal box. A formula that does not compile ends the search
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

// The state of BrentAll's searches: one at a time per process, like every
// other entry of the library.
AllRootsState brentAllState;

// The evaluations of the last BrentAll, for ostrel_brent_all_evaluations.
int32_t lastEvaluations = 0;

struct FormulaPoint {
    const char *formula;
    double y;
    double z;
};

int32_t EvaluateFormulaAt(void *context, double x, double *value) {
    const FormulaPoint &point = *static_cast<const FormulaPoint *>(context);
    // The host's progress hook, when one is installed, may end the search
    // here with a fatal code of its own.
    if (progressHandler != nullptr && HostStopsSearch(x)) return OSTREL_STOPPED_BY_HOST;
    return Num_Form_Calc(point.formula, x, point.y, point.z, value);
}

}  // namespace
}  // namespace ostrel::roots

extern "C" OSTREL_API int32_t BrentAll(const char *formula, double xlow, double xhigh, double y,
                                       double z, int32_t capacity, int32_t *count,
                                       double *roots, int32_t *multiplicity) {
    using namespace ostrel::roots;
    if (count != nullptr) *count = 0;
    lastEvaluations = 0;
    if (formula == nullptr || formula[0] == '\0') return RefuseArguments(OSTREL_EMPTY_FORMULA);
    if (!std::isfinite(xlow) || !std::isfinite(xhigh) || !(xlow < xhigh))
        return RefuseArguments(OSTREL_BAD_BOUNDS);
    if (capacity < 0 || count == nullptr || (capacity > 0 && roots == nullptr))
        return RefuseArguments(OSTREL_BAD_LOOP_COUNT);

    FormulaPoint point{formula, y, z};
    BeginCountedProgress(kAllRootsBudget, kProgressInterval);
    const AllRootsOutcome outcome = FindAllRoots(brentAllState, EvaluateFormulaAt, &point, xlow, xhigh,
                                                 capacity, roots, multiplicity);
    lastEvaluations = outcome.evaluations;
    if (outcome.code != 0) return outcome.code;
    *count = outcome.rootCount;
    // A list cut short by the budget is never passed off as complete; that
    // warning comes first, as the count itself may then be short.
    if (outcome.budgetSpent || outcome.intervalBudgetSpent) return OSTREL_BUDGET_REACHED;
    return outcome.rootCount > capacity ? OSTREL_MORE_ROOTS_THAN_ROOM : OSTREL_SUCCESS;
}

extern "C" OSTREL_API int32_t ostrel_brent_all_evaluations(void) { return ostrel::roots::lastEvaluations; }
