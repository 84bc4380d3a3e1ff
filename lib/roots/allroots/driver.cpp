// The all-roots search: every root of f in [xlow, xhigh], polished to a few
// units in the last place, found by sampling that follows the function.
//
// The search samples a uniform grid of kAllRootsGridIntervals intervals
// (both bounds included) and then works through a queue of intervals
// between neighbouring samples, first in first out, so that the whole range
// is treated before any part of it is refined further (a formula with
// endless roots near one point spends its budget there only after the
// rest); an interval is queued again whenever a sample is filed next to it
// (samples.h). Each interval gets one of these treatments:
//
//   value on one side only   bisection to the edge of the formula's domain,
//                            to adjacent doubles (edges.h);
//   change of sign           Brent–Dekker steps to a bracket of a few ulps
//                            (brent_dekker.h); once resolved, when |f|
//                            grows toward it from both sides (a pole),
//                            both sides sampled at their own scale
//                            (pole_sides.h);
//   same sign, |f| having a local minimum at an end sample (below both
//   neighbours, or level with one and the parabola through the neighbours
//   or the corner of the lines through the next pairs foreseeing |f|
//   falling below half of it)
//                            minimisation of |f| (minimise.h); when it
//                            ends at a sign change or an exact zero, the
//                            treatments above take over;
//   same sign otherwise      a midpoint when f turns at both ends of the
//                            interval (TurnsAtBothEnds), or when the two
//                            parabolas through the neighbouring samples
//                            disagree at the interval's middle by more
//                            than kCurvatureRatio times the value there (or
//                            either of them crosses zero), down to
//                            1/kSubdivisionDepth of a grid step;
//   both ends in noise       nothing (this and the next come before every
//                            treatment but the first; noise.h);
//   one end in noise         bisection to the edge of the band of noise
//                            (edges.h).
//
// When the queue is empty, every lobe of f narrower than a few grid steps
// is sampled at a share of its width (lobes.h) and the queue is worked
// through again, until no lobe asks for more. Then, or when the search has
// to stop, the roots are read off the samples and close ones merged
// (collect_and_merge.h).
//
// Cost. One evaluation per grid point, about ten per simple root, a few per
// local minimum of |f| that is not a root, up to ~60 per domain edge, about
// 50 per pole and 60 per jump where f turns at both ends; a few per narrow
// lobe; a measurement of the noise costs a row of a few points (noise.cpp);
// a band of noise costs its measurement and about a dozen bisections per
// edge. Never more than IntervalBudget inside one grid interval (which
// grows with the roots resolved there), and never more than
// kAllRootsBudget in all; the state's tables are sized by that budget.

#include <cmath>
#include <cstdint>

#include "roots/allroots/allroots.h"
#include "roots/allroots/brent_dekker.h"
#include "roots/allroots/collect_and_merge.h"
#include "roots/allroots/edges.h"
#include "roots/allroots/lobes.h"
#include "roots/allroots/minimise.h"
#include "roots/allroots/noise.h"
#include "roots/allroots/pole_sides.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots {
namespace allroots {
namespace {

constexpr int32_t kSubdivisionDepth = 1024;
constexpr double kCurvatureRatio = 0.5;
// A turn at both ends of an interval counts when the change across it is
// above this share of the local scale (below it, it may be rounding).
constexpr double kTurnAboveRounding = 1e-9;

// The second divided difference of f through the samples a, b, c (in
// ascending x): half the curvature of the parabola through them.
double SecondDifference(const AllRootsState &s, int32_t a, int32_t b, int32_t c) {
    const double left = (F(s, b) - F(s, a)) / (X(s, b) - X(s, a));
    const double right = (F(s, c) - F(s, b)) / (X(s, c) - X(s, b));
    return (right - left) / (X(s, c) - X(s, a));
}

// Whether the same-sign interval l..r needs a midpoint: the parabolas
// through (prev, l, r) and (l, r, next) disagree at its middle by more than
// kCurvatureRatio times the value there, or one of them crosses zero there.
// At a bound, where one of them is missing, the parabola through the next
// three samples inward stands in for it, so that roots crowding toward a
// bound (a Chebyshev polynomial near +-1) are looked for as inside.
bool CurvatureSuspect(const AllRootsState &s, int32_t l, int32_t r) {
    const int32_t p = Prev(s, l), n = Next(s, r);
    const double w = X(s, r) - X(s, l);
    if (!(w > s.search.gridStep / kSubdivisionDepth)) return false;
    double left = 0.0, right = 0.0;
    if (HasValue(s, p) && HasValue(s, n)) {
        left = SecondDifference(s, p, l, r);
        right = SecondDifference(s, l, r, n);
    } else if (p == kNone && HasValue(s, n) && HasValue(s, Next(s, n))) {
        left = SecondDifference(s, r, n, Next(s, n));
        right = SecondDifference(s, l, r, n);
    } else if (n == kNone && HasValue(s, p) && HasValue(s, Prev(s, p))) {
        left = SecondDifference(s, p, l, r);
        right = SecondDifference(s, Prev(s, p), p, l);
    } else {
        return false;
    }
    const double chord = 0.5 * F(s, l) + 0.5 * F(s, r);
    const double quarter = 0.25 * w * w;
    const double modelLeft = chord - left * quarter;
    const double modelRight = chord - right * quarter;
    if (!std::isfinite(modelLeft) || !std::isfinite(modelRight)) return false;
    if (Negative(modelLeft) != Negative(F(s, l)) || Negative(modelRight) != Negative(F(s, l))) return true;
    const double disagreement = std::fabs(left - right) * quarter;
    return disagreement > kCurvatureRatio * std::fabs(0.5 * modelLeft + 0.5 * modelRight);
}

// Whether f turns at both ends of the same-sign interval l..r: the change
// across it has the opposite sign of the changes across both neighbouring
// intervals, and is the largest of the three and well above the rounding
// of f there. Samples that far apart see a pole (f changes sign through
// it, and a root right beside it brings f back to the side's sign:
// tan(x)-1000000 just below each pole), a lobe pair narrower than the
// samples, or a jump; a midpoint tells which, and bisection follows a pole
// or a jump down to a few ulps.
bool TurnsAtBothEnds(const AllRootsState &s, int32_t l, int32_t r) {
    const int32_t p = Prev(s, l), n = Next(s, r);
    if (!HasValue(s, p) || !HasValue(s, n)) return false;
    if (!(X(s, r) - X(s, l) > 2.0 * Tolerance(s, std::fmax(std::fabs(X(s, l)), std::fabs(X(s, r))))))
        return false;
    const double before = F(s, l) - F(s, p), across = F(s, r) - F(s, l), after = F(s, n) - F(s, r);
    if (before == 0.0 || across == 0.0 || after == 0.0) return false;
    if (Negative(before) != Negative(after) || Negative(across) == Negative(before)) return false;
    const double change = std::fabs(across);
    return change >= std::fabs(before) && change >= std::fabs(after) &&
           change > kTurnAboveRounding * LocalScale(s, l);
}

// The treatment of the interval from l to its right neighbour.
void Examine(AllRootsState &s, int32_t l) {
    const int32_t r = Next(s, l);
    if (r == kNone) return;
    if (!HasValue(s, l) && !HasValue(s, r)) return;
    if (HasValue(s, l) != HasValue(s, r)) {
        if (!Resolved(s, l, r)) FindDomainEdge(s, l, r);
        return;
    }
    // Between two samples in noise every change of sign and every minimum is
    // noise: nothing there is worth an evaluation.
    if (InNoise(s, l) || InNoise(s, r)) {
        if (InNoise(s, l) != InNoise(s, r)) RefineBandEdge(s, l, r);
        return;
    }
    if (F(s, l) == 0.0 || F(s, r) == 0.0) return;
    if (Negative(F(s, l)) != Negative(F(s, r))) {
        if (!Resolved(s, l, r)) {
            RefineSignChange(s, l, r);
        } else if (StraddlesPole(s, l, r)) {
            SamplePoleSides(s, l, r);
        }
        return;
    }
    if (WorthProbing(s, l)) {
        ProbeMinimum(s, l);
    } else if (WorthProbing(s, r)) {
        ProbeMinimum(s, r);
    } else if (TurnsAtBothEnds(s, l, r) || CurvatureSuspect(s, l, r)) {
        SampleWatchingNoise(s, l, Midpoint(X(s, l), X(s, r)));
    }
}

// Writes the first min(rootCount, capacity) roots and their flags.
void DeliverRoots(const AllRootsState &s, int32_t capacity, double *roots, int32_t *multiplicity) {
    for (int32_t i = 0; i < s.search.rootCount && i < capacity; ++i) {
        roots[i] = s.roots[i].x;
        if (multiplicity != nullptr) multiplicity[i] = s.roots[i].flag;
    }
}

}  // namespace
}  // namespace allroots

// reads   the evaluator and the bounds; overwrites the whole state;
// ends    with 0, or the first fatal code of the evaluator (nothing written).
AllRootsOutcome FindAllRoots(AllRootsState &state, AllRootsEvaluator evaluate, void *context,
                             double xlow, double xhigh, int32_t capacity, double *roots,
                             int32_t *multiplicity) {
    using namespace allroots;
    AllRootsState &s = state;
    StartSamples(s, evaluate, context, xlow, xhigh);
    SampleGrid(s);
    MeasureNoiseAtGridZeros(s);
    do {
        for (int32_t n = TakeQueued(s); n != kNone && !Stopped(s); n = TakeQueued(s)) Examine(s, n);
    } while (!Stopped(s) && SampleNarrowLobes(s) > 0);
    AllRootsOutcome outcome;
    outcome.budgetSpent = s.search.budgetSpent;
    outcome.intervalBudgetSpent = s.search.intervalBudgetSpent;
    if (s.search.fatalCode != 0) {
        outcome.evaluations = s.search.evaluations;
        outcome.code = s.search.fatalCode;
        return outcome;
    }
    CollectRoots(s);
    MergeClusters(s);
    outcome.evaluations = s.search.evaluations;
    outcome.rootCount = s.search.rootCount;
    DeliverRoots(s, capacity, roots, multiplicity);
    return outcome;
}

}  // namespace ostrel::roots
