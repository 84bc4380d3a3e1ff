// The all-roots search behind BrentAll, written against an evaluation
// callback so that it knows nothing of the formula engine: the entry hands
// it Num_Form_Calc, and a caller may hand it anything that evaluates f(x).
//
// Every search runs on a state the caller owns (roots/allroots/state.h);
// BrentAll keeps one for itself. Two searches may run at once, each on a
// state of its own; one state serves one search at a time.
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots {

// The multiplicity flags of a root. A multiple root written out as a
// polynomial lies in a band where the computed f is rounding noise; it is
// one root in the middle of the band, flagged by the signs of f on the two
// sides of the band: kTouchingRoot for even multiplicity, kSignChangingRoot
// for odd.
constexpr int32_t kSignChangingRoot = 1;  // f changes sign across it (simple or odd)
constexpr int32_t kTouchingRoot = 2;      // f touches zero without changing sign (even)

struct AllRootsOutcome {
    int32_t code = 0;         // 0, or the fatal code of an evaluation
    int32_t rootCount = 0;    // every root found, also beyond the capacity
    int32_t evaluations = 0;  // calls of the evaluator
    bool budgetSpent = false;          // the evaluation budget ended the refinement
    bool intervalBudgetSpent = false;  // some grid interval spent its own budget
};

// Finds the roots of f in [xlow, xhigh] (finite, xlow < xhigh; the caller
// checks) on the given state, which it overwrites. Writes the first
// min(rootCount, capacity) roots in ascending order into roots[] and, when
// multiplicity is not null, their flags into multiplicity[]. With a fatal
// code nothing is written and rootCount is 0.
AllRootsOutcome FindAllRoots(AllRootsState &state, AllRootsEvaluator evaluate, void *context,
                             double xlow, double xhigh, int32_t capacity, double *roots,
                             int32_t *multiplicity);

}  // namespace ostrel::roots
