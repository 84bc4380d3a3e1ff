// The samples of an all-roots search and its one evaluation path.
//
// Every evaluation becomes a sample (x, f or "no value") in one list kept in
// ascending x, so that whatever a refinement learns is seen by the rest of
// the search. Filing a sample queues the intervals beside it, whose
// treatment it may change; the driver works through that queue first in
// first out. "A few ulps" at x is Tolerance(x): 2 eps |x| plus an absolute
// floor of 1e-3 eps times the larger bound's magnitude, which ends
// refinements toward 0.
//
// Nothing here knows of the treatments or of the rounding noise: they build
// on these functions, never the other way round.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

constexpr double kEpsilon = DBL_EPSILON;

// Steps one refinement of a bracket may take (Brent–Dekker steps, or the
// bisection to the edge of a band of noise).
constexpr int32_t kBracketLimit = 200;

inline bool Stopped(const AllRootsState &s) { return s.search.fatalCode != 0 || s.search.budgetSpent; }

inline bool HasValue(const AllRootsState &s, int32_t n) {
    return n != kNone && (s.samples[n].flags & kHasValue) != 0;
}
inline int32_t Prev(const AllRootsState &s, int32_t n) { return n == kNone ? kNone : s.samples[n].prev; }
inline int32_t Next(const AllRootsState &s, int32_t n) { return n == kNone ? kNone : s.samples[n].next; }
inline double X(const AllRootsState &s, int32_t n) { return s.samples[n].x; }
inline double F(const AllRootsState &s, int32_t n) { return s.samples[n].f; }
inline bool Negative(double f) { return f < 0.0; }
inline bool IsExactZero(const AllRootsState &s, int32_t n) { return HasValue(s, n) && F(s, n) == 0.0; }

// A few ulps at x.
inline double Tolerance(const AllRootsState &s, double x) {
    return 2.0 * kEpsilon * std::fabs(x) + s.search.absoluteTolerance;
}

// Whether two samples are within a few ulps of each other.
inline bool Resolved(const AllRootsState &s, int32_t a, int32_t b) {
    const double xa = X(s, a);
    const double xb = X(s, b);
    return xb - xa <= 2.0 * Tolerance(s, std::fmax(std::fabs(xa), std::fabs(xb)));
}

inline double Midpoint(double a, double b) {
    const double m = a + (b - a) / 2.0;
    return std::isfinite(m) ? m : a / 2.0 + b / 2.0;
}

// The grid interval that holds x.
inline int32_t GridInterval(const AllRootsState &s, double x) {
    const double k = std::floor((x - s.search.xlow) / s.search.gridStep);
    if (!(k > 0.0)) return 0;
    return k >= kAllRootsGridIntervals - 1 ? kAllRootsGridIntervals - 1 : static_cast<int32_t>(k);
}

// The evaluations grid interval k may spend after the grid: kIntervalBudget
// and kIntervalBudgetPerRoot for each change of sign resolved in it, at
// most kIntervalBudgetMost.
inline int32_t IntervalBudget(const AllRootsState &s, int32_t k) {
    const int32_t changes = s.gridIntervals[k].signChanges;
    const int32_t most = (kIntervalBudgetMost - kIntervalBudget) / kIntervalBudgetPerRoot;
    return kIntervalBudget + kIntervalBudgetPerRoot * (changes < most ? changes : most);
}

// Starts a search of evaluate over [xlow, xhigh] on s: the search record,
// the empty sample list and queue, fresh grid intervals.
void StartSamples(AllRootsState &s, AllRootsEvaluator evaluate, void *context, double xlow,
                  double xhigh);

// The one place where the search evaluates f: calls the evaluator at x and
// counts the call. Returns the evaluator's code; *value is written only
// when the evaluator writes it.
int32_t EvaluateAt(AllRootsState &s, double x, double *value);

// Evaluates f at x and files the sample after `from` (a sample left of x,
// or kNone for an empty list).
//   reads   the budgets: kAllRootsBudget in all, and once the grid is done
//           IntervalBudget per grid interval;
//   writes  the sample, the queue, the evaluation counts, and on a stop
//           fatalCode, budgetSpent or intervalBudgetSpent;
//   returns the sample, or kNone when the search has to stop (a fatal code
//           of the evaluator, or the budget spent) or the grid interval of x
//           has spent its own budget.
int32_t SampleAt(AllRootsState &s, int32_t from, double x);

// The grid point k (0 to kAllRootsGridIntervals) of the search on s.
double GridPoint(const AllRootsState &s, int32_t k);

// The first k whose grid point is x, or -1 when x is no grid point. The
// grid points rise with k, so x's place on the range names k up to one.
int32_t GridIndexOf(const AllRootsState &s, double x);

// Samples the uniform grid of kAllRootsGridIntervals intervals, both bounds
// included, and in the first and the last grid interval points that halve
// their distance to the bound (at 2^-1 .. 2^-10 of a grid step), until the
// search has to stop; then marks the grid done.
void SampleGrid(AllRootsState &s);

// Takes the next interval (its left sample) off the queue; kNone when the
// queue is empty.
int32_t TakeQueued(AllRootsState &s);

// The largest |f| among the samples within one grid step of n: the scale
// against which a residual is judged.
double LocalScale(const AllRootsState &s, int32_t n);

}  // namespace ostrel::roots::allroots
