// Minimisation of |f| from a local minimum among the samples (see
// minimise.h). |f| is followed with the sign of f taken out: sign * f,
// where sign is the sign of f at the minimum.

#include "roots/allroots/minimise.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

constexpr int32_t kProbeLimit = 100;
constexpr int32_t kStallSteps = 6;
// A step that brings |f| below this share of the lowest so far keeps the
// minimisation going. At a positive minimum |f| soon stops falling; into
// a cusp like sqrt(|x - a|) - 1e-6, where |f| falls by a fifth for every
// golden-section step and the two roots lie 1e-12 apart, it keeps falling.
constexpr double kSteadyFall = 0.875;
// The minimisation stops at once when |f| is this far below the scale; it
// is so small that roots of high multiplicity, where |f| stays tiny over a
// wide stretch, are still refined toward their centre.
constexpr double kRoundingResidual = DBL_EPSILON * DBL_EPSILON;
constexpr double kGolden = 0.3819660112501051;

// The parabola through the neighbours a, m, b: its vertex *u and the value
// there; returns false when it opens downward or is degenerate.
bool ParabolaVertex(const AllRootsState &s, int32_t a, int32_t m, int32_t b, double sign, double *u,
                    double *value) {
    const double xa = X(s, a), xm = X(s, m), xb = X(s, b);
    const double fa = sign * F(s, a), fm = sign * F(s, m), fb = sign * F(s, b);
    const double left = (fm - fa) / (xm - xa);
    const double right = (fb - fm) / (xb - xm);
    const double curvature = (right - left) / (xb - xa);
    if (!(curvature > 0.0) || !std::isfinite(curvature)) return false;
    const double slope = left + curvature * (xm - xa);  // at xm
    *u = xm - slope / (2.0 * curvature);
    *value = fm - slope * slope / (4.0 * curvature);
    return std::isfinite(*u) && std::isfinite(*value);
}

// The corner of the two lines through the outer pairs (prev a, a) and
// (b, next b): where |x - c| has its zero, which a parabola does not follow.
// Returns false when the lines do not meet between a and b.
bool CornerPoint(const AllRootsState &s, int32_t a, int32_t b, double sign, double *u, double *value) {
    const int32_t pa = Prev(s, a), nb = Next(s, b);
    if (!HasValue(s, pa) || !HasValue(s, nb)) return false;
    const double left = sign * (F(s, a) - F(s, pa)) / (X(s, a) - X(s, pa));
    const double right = sign * (F(s, nb) - F(s, b)) / (X(s, nb) - X(s, b));
    if (!(left < 0.0 && right > 0.0)) return false;
    // sign f(a) + left (u - xa) = sign f(b) + right (u - xb)
    *u = (sign * F(s, b) - sign * F(s, a) + left * X(s, a) - right * X(s, b)) / (left - right);
    *value = sign * F(s, a) + left * (*u - X(s, a));
    return std::isfinite(*u) && std::isfinite(*value) && *u > X(s, a) && *u < X(s, b);
}

// The next point of the minimisation between neighbours a, m, b: the
// parabola's vertex, or after a step that did not halve |f| the corner of
// the outer lines, when it lies well inside and the bracket shrinks fast
// enough; else a golden-section point in the larger part.
double NextProbePoint(const AllRootsState &s, int32_t a, int32_t m, int32_t b, double sign,
                      bool stalled, bool forceGolden) {
    const double xa = X(s, a), xm = X(s, m), xb = X(s, b);
    const double tol = Tolerance(s, xm);
    const auto usable = [&](double u) { return u > xa + tol && u < xb - tol && std::fabs(u - xm) >= tol; };
    double u = 0.0, low = 0.0;
    if (!forceGolden) {
        if (stalled && CornerPoint(s, a, b, sign, &u, &low) && usable(u)) return u;
        if (ParabolaVertex(s, a, m, b, sign, &u, &low) && usable(u)) return u;
    }
    return (xb - xm > xm - xa) ? xm + kGolden * (xb - xm) : xm - kGolden * (xm - xa);
}

// Minimises |f| from the local minimum m. Stops early when a change of sign
// or an exact zero appears (the queue then takes over); otherwise marks the
// final minimum as a touching root when |f| there is small enough. Returns
// the sample where it ended, kNone when the search has to stop.
int32_t MinimiseFrom(AllRootsState &s, int32_t m) {
    s.samples[m].flags |= kProbed;
    const double scale = LocalScale(s, m);
    const double sign = Negative(F(s, m)) ? -1.0 : 1.0;
    double reference = std::fabs(F(s, m));
    int32_t stall = 0;
    bool fellFast = false;  // the last step brought |f| below half of the lowest before it
    double lastFall = 0.0;  // how far the last step that lowered |f| lowered it
    double widths[2] = {INFINITY, INFINITY};
    for (int32_t step = 0; step < kProbeLimit; ++step) {
        const int32_t a = Prev(s, m), b = Next(s, m);
        if (!HasValue(s, a) || !HasValue(s, b)) return m;
        if (sign * F(s, a) <= 0.0 || sign * F(s, b) <= 0.0) return m;
        if (sign * F(s, m) <= kRoundingResidual * scale || Resolved(s, a, b)) break;
        if (InNoise(s, a) || InNoise(s, m) || InNoise(s, b)) return m;
        const double width = X(s, b) - X(s, a);
        // The bracket shrinks slowly while the minimum it holds falls fast
        // when one end lies far out (a narrow dip seen from a grid sample):
        // the parabola is then doing its work and is kept.
        const bool slow = width > 0.5 * widths[0] && !fellFast;
        widths[0] = widths[1];
        widths[1] = width;
        const int32_t n = SampleWatchingNoise(s, a, NextProbePoint(s, a, m, b, sign, stall > 0, slow));
        if (n == kNone) return kNone;
        if (!HasValue(s, n) || InNoise(s, n)) return m;
        s.samples[n].flags |= kProbed;
        if (sign * F(s, n) <= 0.0) return n;
        fellFast = sign * F(s, n) < 0.5 * sign * F(s, m);
        const double fall = sign * F(s, m) - sign * F(s, n);
        if (sign * F(s, n) < sign * F(s, m)) m = n;
        // A fall larger than the one before it means the bottom is still
        // far: beside a pole of even order (1/(x-1)^2 - 1e12) |f| falls
        // faster and faster toward the root 1e-6 from the pole, though by
        // less than an eighth at first.
        const bool accelerating = fall > 0.0 && fall > lastFall;
        if (fall > 0.0) lastFall = fall;
        if (sign * F(s, m) < kSteadyFall * reference || accelerating) {
            reference = std::fmin(reference, sign * F(s, m));
            stall = 0;
        } else if (++stall >= kStallSteps) {
            break;
        }
    }
    if (sign * F(s, m) <= kTouchResidual * scale) s.samples[m].flags |= kTouching;
    return m;
}

}  // namespace

bool WorthProbing(const AllRootsState &s, int32_t m) {
    if (!HasValue(s, m) || (s.samples[m].flags & kProbed) != 0) return false;
    const int32_t a = Prev(s, m), b = Next(s, m);
    if (!HasValue(s, a) || !HasValue(s, b)) return false;
    const double fm = F(s, m);
    if (fm == 0.0 || F(s, a) == 0.0 || F(s, b) == 0.0) return false;
    if (Negative(F(s, a)) != Negative(fm) || Negative(F(s, b)) != Negative(fm)) return false;
    const double am = std::fabs(fm), aa = std::fabs(F(s, a)), ab = std::fabs(F(s, b));
    if (am > aa || am > ab || (am == aa && am == ab)) return false;
    if (am < aa && am < ab) return true;
    const double sign = Negative(fm) ? -1.0 : 1.0;
    double u = 0.0, low = 0.0;
    if (ParabolaVertex(s, a, m, b, sign, &u, &low) && low < 0.5 * am) return true;
    return CornerPoint(s, a, b, sign, &u, &low) && low < 0.5 * am;
}

// A minimisation, and then the noise where it ended: its bottom may lie in
// a band of noise around a multiple root written out as a polynomial, where
// further minimisations would find bottom after bottom and changes of sign
// without end. Once the noise is known a sample in it ends them at once.
void ProbeMinimum(AllRootsState &s, int32_t m) {
    const int32_t last = MinimiseFrom(s, m);
    if (last != kNone) MeasureNoise(s, GridInterval(s, X(s, last)), last);
}

}  // namespace ostrel::roots::allroots
