// The roots of an all-roots search, read off its samples in one pass in
// ascending order once the queue is empty (or the budget of kAllRootsBudget
// evaluations is spent; an interval whose own budget is spent is left as it
// is). "Scale" is the largest |f| among the samples within one grid step of
// the point (LocalScale).
//
//   a sample where f is exactly 0                       (a run of zeros is
//                                                       reported by its ends)
//   a change of sign between samples a few ulps apart   when the smaller |f|
//       is at most kSignChangeResidual x scale; a pole or a jump, where |f|
//       grows toward the change or stays large, fails this and is dropped;
//   a minimum of |f| left by the minimisation           when it is at most
//       kTouchResidual x scale (touching root);
//   a bound sample, |f| falling toward the bound        at most
//       kBoundResidual x scale;
//   the last sample with a value before a stretch without one, |f| falling
//   toward it                                           at most
//       kEdgeResidual x scale (|f| of a square root at its edge is ~1e-8);
//   a band: a run of neighbouring samples in noise wider than a few ulps
//       one root in the middle of the band, kTouchingRoot when f has one
//       sign on both sides of it (even multiplicity), else
//       kSignChangingRoot; nothing inside it or at its edges is a root.
//
// A minimum of |f| left by the minimisation that lies above the noise level
// of a band measured nearby is no root: it is a near miss, or the bottom
// between two close roots.
//
// Neighbouring roots closer together than kClusterWidth relative may be one
// root (a root of even multiplicity computed with rounding shows a few sign
// changes within about sqrt(eps) of it, also where its noise was never
// measured): they are merged when they lie within a few ulps, or when |f|
// between them stays within the rounding noise measured there; roots that f
// tells apart stay apart however close they are. A merged root lies in the
// middle of its cluster. Its flag is
// kSignChangingRoot when f has opposite signs just left and just right of
// the cluster, kTouchingRoot when it has one sign there; when a side is not
// known, by the parity of the sign changes in it. A root at a bound or at
// the edge of the domain is seen from one side only and is flagged
// kSignChangingRoot.

#include "roots/allroots/collect_and_merge.h"

#include <cmath>
#include <cstdint>

#include "roots/allroots/allroots.h"
#include "roots/allroots/minimise.h"
#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

constexpr double kSignChangeResidual = 1e-6;
constexpr double kBoundResidual = 1e-9;
constexpr double kEdgeResidual = 1e-6;
// 16 sqrt(eps): roots closer than this (relative) are looked at as
// possibly one root.
constexpr double kClusterWidth = 16.0 * 1.4901161193847656e-08;

void AddRoot(AllRootsState &s, double x, int32_t flag, int32_t before, int32_t after) {
    if (s.search.rootCount >= kRootLimit) return;
    s.roots[s.search.rootCount] = FoundRoot{x, flag, before, after};
    ++s.search.rootCount;
}

// The nearest sample on the given side with a value other than 0, or kNone.
int32_t NearestNonZero(const AllRootsState &s, int32_t n, bool toRight) {
    int32_t k = toRight ? Next(s, n) : Prev(s, n);
    while (IsExactZero(s, k)) k = toRight ? Next(s, k) : Prev(s, k);
    return HasValue(s, k) ? k : kNone;
}

int32_t ZeroFlag(const AllRootsState &s, int32_t n) {
    const int32_t left = NearestNonZero(s, n, false), right = NearestNonZero(s, n, true);
    if (left == kNone || right == kNone) return kSignChangingRoot;
    return Negative(F(s, left)) == Negative(F(s, right)) ? kTouchingRoot : kSignChangingRoot;
}

// |f(n)| falls from the neighbour `inner` (same sign) to n, and is small.
bool FallsToZeroAt(const AllRootsState &s, int32_t n, int32_t inner, double residual) {
    if (!HasValue(s, inner) || F(s, inner) == 0.0 || Negative(F(s, inner)) != Negative(F(s, n))) return false;
    return std::fabs(F(s, n)) < std::fabs(F(s, inner)) && std::fabs(F(s, n)) <= residual * LocalScale(s, n);
}

bool IsBoundRoot(const AllRootsState &s, int32_t n) {
    if (n == s.search.head && X(s, n) == s.search.xlow) return FallsToZeroAt(s, n, Next(s, n), kBoundResidual);
    if (n == s.search.tail && X(s, n) == s.search.xhigh) return FallsToZeroAt(s, n, Prev(s, n), kBoundResidual);
    return false;
}

bool IsEdgeRoot(const AllRootsState &s, int32_t n) {
    const int32_t p = Prev(s, n), q = Next(s, n);
    if (p != kNone && !HasValue(s, p) && Resolved(s, p, n)) return FallsToZeroAt(s, n, q, kEdgeResidual);
    if (q != kNone && !HasValue(s, q) && Resolved(s, n, q)) return FallsToZeroAt(s, n, p, kEdgeResidual);
    return false;
}

// Whether every sample from a to b has f of one sign and |f| below limit.
bool FlatBetween(const AllRootsState &s, int32_t a, int32_t b, double limit) {
    for (int32_t k = a; k != kNone; k = Next(s, k)) {
        if (!HasValue(s, k) || F(s, k) == 0.0 || Negative(F(s, k)) != Negative(F(s, a))) return false;
        if (std::fabs(F(s, k)) > limit) return false;
        if (k == b) return true;
    }
    return false;
}

// Adds the touching root at sample n, or moves the previous one here when
// both lie on one flat bottom and n is lower (|x - a|^4 is below the
// residual over a stretch of about 1e-4 of a grid step).
void AddTouchingRoot(AllRootsState &s, int32_t n) {
    SearchRecord &r = s.search;
    const bool sameBottom = r.lastTouchingRoot == r.rootCount - 1 && r.lastTouchingSample != kNone &&
                            FlatBetween(s, r.lastTouchingSample, n, kTouchResidual * LocalScale(s, n));
    if (sameBottom) {
        if (std::fabs(F(s, n)) < std::fabs(F(s, r.lastTouchingSample))) {
            FoundRoot &last = s.roots[r.lastTouchingRoot];
            last.x = X(s, n);
            last.before = last.after = n;
            r.lastTouchingSample = n;
        }
        return;
    }
    AddRoot(s, X(s, n), kTouchingRoot, n, n);
    r.lastTouchingRoot = r.rootCount - 1;
    r.lastTouchingSample = n;
}

// The last sample of the band of noise that starts at n: a run of samples
// in noise wider than a few ulps; kNone when n starts none.
int32_t BandFrom(const AllRootsState &s, int32_t n) {
    if (!InNoise(s, n) || InNoise(s, Prev(s, n))) return kNone;
    const int32_t last = RunEnd(s, n);
    return Resolved(s, n, last) ? kNone : last;
}

// Whether f at n lies above the noise level of a band measured nearby: a
// minimum of |f| there is then a near miss (or the bottom between two close
// roots), however small it is beside the scale.
bool AboveKnownNoise(const AllRootsState &s, int32_t n) {
    const double level = NoiseLevelAt(s, X(s, n));
    return level > 0.0 && std::fabs(F(s, n)) > level;
}

// A band changes sign when f has opposite signs just outside it; one seen
// from one side only (a bound, no value) counts as changing sign.
int32_t BandFlag(const AllRootsState &s, int32_t first, int32_t last) {
    const int32_t before = Prev(s, first), after = Next(s, last);
    if (!HasValue(s, before) || !HasValue(s, after)) return kSignChangingRoot;
    return Negative(F(s, before)) == Negative(F(s, after)) ? kTouchingRoot : kSignChangingRoot;
}

// Whether f has one sign just left of root i and just right of root j, or
// opposite signs; false for both when a side is not known.
bool SameSidesKnown(const AllRootsState &s, int32_t i, int32_t j, bool *same) {
    const int32_t before = s.roots[i].before, after = s.roots[j].after;
    if (!HasValue(s, before) || !HasValue(s, after) || F(s, before) == 0.0 || F(s, after) == 0.0) return false;
    *same = Negative(F(s, before)) == Negative(F(s, after));
    return true;
}

// The flag of the cluster of roots i..j: from the signs of f on its two
// sides, or when a side is not known from the count of its sign changes.
int32_t ClusterFlag(const AllRootsState &s, int32_t i, int32_t j, int32_t changes) {
    bool same = false;
    if (SameSidesKnown(s, i, j, &same)) return same ? kTouchingRoot : kSignChangingRoot;
    return changes % 2 == 1 ? kSignChangingRoot : kTouchingRoot;
}

// The sample at or left of x, walking from the sample hint (kNone: from
// the head); kNone when every sample lies right of x.
int32_t SampleAtOrBefore(const AllRootsState &s, int32_t hint, double x) {
    int32_t n = hint == kNone ? s.search.head : hint;
    while (n != kNone && X(s, n) > x) n = Prev(s, n);
    if (n == kNone) return kNone;
    while (Next(s, n) != kNone && X(s, Next(s, n)) <= x) n = Next(s, n);
    return n;
}

// The sample with a value and the largest |f| strictly between a and b,
// walking from `from` (at or left of a); kNone when there is none.
int32_t HighestBetween(const AllRootsState &s, int32_t from, double a, double b) {
    int32_t best = kNone;
    for (int32_t n = from; n != kNone && X(s, n) < b; n = Next(s, n))
        if (X(s, n) > a && HasValue(s, n) && (best == kNone || std::fabs(F(s, n)) > std::fabs(F(s, best))))
            best = n;
    return best;
}

// Whether roots i and i + 1 lie so close that they may be one root seen
// through rounding: closer than kClusterWidth (relative). Roots farther
// apart are always two.
bool MayBeOne(const AllRootsState &s, int32_t i) {
    const double width = kClusterWidth * std::fmax(std::fabs(s.roots[i].x), std::fabs(s.roots[i + 1].x)) +
                         s.search.absoluteTolerance;
    return s.roots[i + 1].x - s.roots[i].x <= width;
}

// Whether the close roots i and i + 1 are one: they lie within a few ulps,
// or |f| between them (at the highest sample there, or at their middle when
// none lies between) never rises above the rounding noise measured beside
// it. What doubles tell apart decides, not a fixed width: two roots 5e-10
// apart near 1 stay two, the sign changes that rounding scatters around a
// double root are one. Without budget left to look, they are one.
bool OneRoot(AllRootsState &s, int32_t i) {
    const double a = s.roots[i].x, b = s.roots[i + 1].x;
    if (b - a <= 2.0 * Tolerance(s, std::fmax(std::fabs(a), std::fabs(b)))) return true;
    const int32_t from = SampleAtOrBefore(s, s.roots[i].before, a);
    int32_t peak = HighestBetween(s, from, a, b);
    if (peak == kNone) {
        const double middle = Midpoint(a, b);
        if (!(middle > a && middle < b)) return true;
        peak = SampleAt(s, from == kNone ? s.search.head : from, middle);
        if (peak == kNone || !HasValue(s, peak)) return true;
    }
    if (F(s, peak) == 0.0) return true;
    return std::fabs(F(s, peak)) <= NoiseBesideSample(s, peak);
}

// The point reported for the roots i..j of one cluster: their middle when
// the formula has a value there, else the member nearest to the middle (a
// sampled point with a value). The middle of roots at domain edges may
// fall where the formula has none; without budget left it is not asked.
// Any code but 0 from that evaluation only means the middle has no value.
double ClusterPoint(AllRootsState &s, int32_t i, int32_t j) {
    const double middle = Midpoint(s.roots[i].x, s.roots[j].x);
    if (s.search.evaluations < kAllRootsBudget) {
        double value = 0.0;
        const int32_t code = EvaluateAt(s, middle, &value);
        if (code == 0 && std::isfinite(value)) return middle;
    }
    int32_t nearest = i;
    for (int32_t m = i + 1; m <= j; ++m)
        if (std::fabs(s.roots[m].x - middle) < std::fabs(s.roots[nearest].x - middle)) nearest = m;
    return s.roots[nearest].x;
}

}  // namespace

void CollectRoots(AllRootsState &s) {
    s.search.rootCount = 0;
    s.search.lastTouchingRoot = kNone;
    s.search.lastTouchingSample = kNone;
    for (int32_t n = s.search.head; n != kNone; n = Next(s, n)) {
        if (!HasValue(s, n)) continue;
        const int32_t bandEnd = BandFrom(s, n);
        if (bandEnd != kNone) {
            AddRoot(s, Midpoint(X(s, n), X(s, bandEnd)), BandFlag(s, n, bandEnd), Prev(s, n), Next(s, bandEnd));
            n = bandEnd;  // its changes of sign and the one at its far edge are noise
            continue;
        }
        if (F(s, n) == 0.0) {
            if (!(IsExactZero(s, Prev(s, n)) && IsExactZero(s, Next(s, n))))
                AddRoot(s, X(s, n), ZeroFlag(s, n), NearestNonZero(s, n, false), NearestNonZero(s, n, true));
        } else if ((s.samples[n].flags & kTouching) != 0 && !AboveKnownNoise(s, n)) {
            AddTouchingRoot(s, n);
        } else if (IsBoundRoot(s, n) || IsEdgeRoot(s, n)) {
            AddRoot(s, X(s, n), kSignChangingRoot, kNone, kNone);
        }
        const int32_t r = Next(s, n);
        if (!HasValue(s, r) || F(s, n) == 0.0 || F(s, r) == 0.0 || BandFrom(s, r) != kNone) continue;
        if (Negative(F(s, n)) == Negative(F(s, r)) || !Resolved(s, n, r)) continue;
        const int32_t best = std::fabs(F(s, n)) <= std::fabs(F(s, r)) ? n : r;
        if (std::fabs(F(s, best)) <= kSignChangeResidual * LocalScale(s, best))
            AddRoot(s, X(s, best), kSignChangingRoot, n, r);
    }
}

void MergeClusters(AllRootsState &s) {
    int32_t kept = 0;
    for (int32_t i = 0; i < s.search.rootCount;) {
        int32_t j = i;
        int32_t changes = s.roots[i].flag == kSignChangingRoot ? 1 : 0;
        while (j + 1 < s.search.rootCount && MayBeOne(s, j) && OneRoot(s, j)) {
            ++j;
            if (s.roots[j].flag == kSignChangingRoot) ++changes;
        }
        const double x = (i == j) ? s.roots[i].x : ClusterPoint(s, i, j);
        const int32_t flag = (i == j) ? s.roots[i].flag : ClusterFlag(s, i, j, changes);
        s.roots[kept] = FoundRoot{x, flag, s.roots[i].before, s.roots[j].after};
        ++kept;
        i = j + 1;
    }
    s.search.rootCount = kept;
}

}  // namespace ostrel::roots::allroots
