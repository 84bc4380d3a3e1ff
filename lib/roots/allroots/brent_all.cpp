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
#include "engine/evaluate_array.h"
#include "ostrel.h"
#include "roots/allroots/allroots.h"
#include "roots/allroots/samples.h"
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

// The grid of the search under way, evaluated ahead: from the grid point
// the search asked for on, every grid point to the upper bound in one array
// evaluation, which gives each the code and value Num_Form_Calc gives there.
// The search then takes them as it asks for them.
constexpr int32_t kGridPoints = kAllRootsGridIntervals + 1;

struct GridAhead {
    double x[kGridPoints];
    double value[kGridPoints];
    int16_t code[kGridPoints];
    int32_t next = 0;
    int32_t filled = 0;
};

GridAhead gridAhead;
engine::ArrayWork gridArrayWork;

// Evaluates the grid from the grid point x on, while the search is sampling
// its grid and the cached entry would replay a record without a fatal code
// for the formula's text. False when it did not.
bool EvaluateGridAhead(const FormulaPoint &point, double x) {
    const AllRootsState &s = brentAllState;
    GridAhead &a = gridAhead;
    a.next = a.filled = 0;
    if (!searchesEvaluateAhead || s.search.gridDone) return false;
    const engine::EvaluationRecord *record = engine::RecordAnsweringText(point.formula);
    if (record == nullptr || record->fatalCode != 0) return false;
    const int32_t first = allroots::GridIndexOf(s, x);
    if (first < 0) return false;
    for (int32_t k = first; k < kGridPoints; ++k) a.x[a.filled++] = allroots::GridPoint(s, k);
    if (a.filled == 0) return false;
    engine::ArrayPoints points;
    points.x = a.x;
    points.yFixed = point.y;
    points.zFixed = point.z;
    points.count = a.filled;
    engine::EvaluateArray(*record, points, gridArrayWork, a.value, a.code);
    return true;
}

int32_t EvaluateFormulaAt(void *context, double x, double *value) {
    const FormulaPoint &point = *static_cast<const FormulaPoint *>(context);
    // The host's progress hook, when one is installed, may end the search
    // here with a fatal code of its own.
    if (progressHandler != nullptr && HostStopsSearch(x)) return OSTREL_STOPPED_BY_HOST;
    // Grid points the search passes over (repeated ones) are left behind.
    GridAhead &a = gridAhead;
    while (a.next < a.filled && a.x[a.next] < x) ++a.next;
    if ((a.next >= a.filled || a.x[a.next] != x) && !EvaluateGridAhead(point, x)) {
        return Num_Form_Calc(point.formula, x, point.y, point.z, value);
    }
    const int32_t k = a.next++;
    if (a.code[k] == 0) *value = a.value[k];
    return a.code[k];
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
    gridAhead.next = gridAhead.filled = 0;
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
