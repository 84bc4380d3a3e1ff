// Bisection to the edge of the formula's domain and to the edge of a band
// of rounding noise (see edges.h).

#include "roots/allroots/edges.h"

#include <cmath>
#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

// The edges of a band of noise are located to this fraction of its width.
constexpr double kBandEdgeFraction = 1.0 / 32.0;

// |f| at sample n above the noise level there: positive outside a band of
// noise, at most 0 in it.
double Excess(const AllRootsState &s, int32_t n) { return std::fabs(F(s, n)) - NoiseLevelAt(s, X(s, n)); }

}  // namespace

void FindDomainEdge(AllRootsState &s, int32_t l, int32_t r) {
    // Down to adjacent doubles, so that an edge where f is exactly 0 (the
    // square root of 1 - x*x at 1) is met; near 0 the absolute tolerance
    // ends it.
    while (X(s, r) - X(s, l) > 2.0 * s.search.absoluteTolerance) {
        const double middle = Midpoint(X(s, l), X(s, r));
        if (!(middle > X(s, l) && middle < X(s, r))) return;
        const int32_t m = SampleWatchingNoise(s, l, middle);
        if (m == kNone) return;
        if (HasValue(s, m) == HasValue(s, l)) {
            l = m;
        } else {
            r = m;
        }
    }
}

void RefineBandEdge(AllRootsState &s, int32_t l, int32_t r) {
    // Regula falsi on |f| minus the noise level, which is positive outside
    // the band and not above 0 in it; the Illinois rule halves the value
    // kept at an end that stays twice, so that both ends close in. Outside
    // the band f is smooth, so the edge is met in a few steps where
    // bisection from a grid-level gap would take dozens.
    double gl = Excess(s, l), gr = Excess(s, r);
    int32_t kept = 0;  // the end kept by the last step: -1 left, +1 right
    for (int32_t step = 0; step < kBracketLimit; ++step) {
        const int32_t inside = InNoise(s, l) ? l : r;
        const int32_t outside = inside == l ? r : l;
        const double gap = X(s, r) - X(s, l);
        // The band is at least as wide as the stretch over which f, at the
        // slope it has outside, stays within the noise: a band found as one
        // sample is not located to ulps.
        const double slope = std::fabs(F(s, outside) - F(s, inside)) / gap;
        const double width = std::fmax(X(s, RunEnd(s, inside)) - X(s, RunStart(s, inside)),
                                       NoiseLevelAt(s, X(s, inside)) / slope);
        if (Resolved(s, l, r) || gap <= kBandEdgeFraction * width) return;
        double point = X(s, r) - gr * (X(s, r) - X(s, l)) / (gr - gl);
        if (!(point > X(s, l) && point < X(s, r))) point = Midpoint(X(s, l), X(s, r));
        if (!(point > X(s, l) && point < X(s, r))) return;
        const int32_t m = SampleWatchingNoise(s, l, point);
        if (m == kNone || !HasValue(s, m)) return;
        if (InNoise(s, m) == InNoise(s, l)) {
            l = m;
            gl = Excess(s, m);
            if (kept == +1) gr /= 2.0;
            kept = +1;
        } else {
            r = m;
            gr = Excess(s, m);
            if (kept == -1) gl /= 2.0;
            kept = -1;
        }
    }
}

}  // namespace ostrel::roots::allroots
