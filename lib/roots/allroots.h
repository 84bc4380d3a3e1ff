// The all-roots search behind BrentAll, written against an evaluation
// callback so that it knows nothing of the formula engine: the entry hands
// it Num_Form_Calc, and a caller may hand it anything that evaluates f(x).
//
// The search keeps its samples and roots in process-wide fixed tables; one
// search at a time per process, like every other entry of the library.
#pragma once

#include <cstdint>

namespace ostrel::roots {

// Evaluations one search may make, whatever the formula and the bounds.
constexpr int32_t kAllRootsBudget = 50000;

// Intervals of the first, uniform grid (kAllRootsGridIntervals + 1 points).
constexpr int32_t kAllRootsGridIntervals = 1024;

// Evaluations inside one grid interval beyond its grid points. Only a
// formula that changes sign endlessly there (sin(1/x) near 0) needs more;
// it then gets the roots confirmed so far. (The rounding noise around a
// multiple root written out as a polynomial is recognised and costs far
// less.)
constexpr int32_t kIntervalBudget = 1000;

// The multiplicity flags of a root. A multiple root written out as a
// polynomial lies in a band where the computed f is rounding noise; it is
// one root in the middle of the band, flagged by the signs of f on the two
// sides of the band: kTouchingRoot for even multiplicity, kSignChangingRoot
// for odd.
constexpr int32_t kSignChangingRoot = 1;  // f changes sign across it (simple or odd)
constexpr int32_t kTouchingRoot = 2;      // f touches zero without changing sign (even)

// Evaluates f at x. Returns 0 and writes *value when f has a value there, a
// code from 1 to 99 when it has none, a code of 100 or more when the formula
// is wrong (the search then ends at once with that code).
using AllRootsEvaluator = int32_t (*)(void *context, double x, double *value);

struct AllRootsOutcome {
    int32_t code = 0;         // 0, or the fatal code of an evaluation
    int32_t rootCount = 0;    // every root found, also beyond the capacity
    int32_t evaluations = 0;  // calls of the evaluator
    bool budgetSpent = false;          // the evaluation budget ended the refinement
    bool intervalBudgetSpent = false;  // some grid interval spent its own budget
};

// Finds the roots of f in [xlow, xhigh] (finite, xlow < xhigh; the caller
// checks). Writes the first min(rootCount, capacity) roots in ascending
// order into roots[] and, when multiplicity is not null, their flags into
// multiplicity[]. With a fatal code nothing is written and rootCount is 0.
AllRootsOutcome FindAllRoots(AllRootsEvaluator evaluate, void *context, double xlow,
                             double xhigh, int32_t capacity, double *roots,
                             int32_t *multiplicity);

}  // namespace ostrel::roots
