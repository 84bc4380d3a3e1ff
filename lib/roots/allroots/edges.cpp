// Bisection to the edge of the formula's domain and to the edge of a band
// of rounding noise (see edges.h).

#include "roots/allroots/edges.h"

#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

// The edges of a band of noise are located to this fraction of its width.
constexpr double kBandEdgeFraction = 1.0 / 32.0;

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
    for (int32_t step = 0; step < kBracketLimit; ++step) {
        const int32_t inside = InNoise(s, l) ? l : r;
        const double width = X(s, RunEnd(s, inside)) - X(s, RunStart(s, inside));
        if (Resolved(s, l, r) || X(s, r) - X(s, l) <= kBandEdgeFraction * width) return;
        const double middle = Midpoint(X(s, l), X(s, r));
        if (!(middle > X(s, l) && middle < X(s, r))) return;
        const int32_t m = SampleWatchingNoise(s, l, middle);
        if (m == kNone || !HasValue(s, m)) return;
        if (InNoise(s, m) == InNoise(s, l)) {
            l = m;
        } else {
            r = m;
        }
    }
}

}  // namespace ostrel::roots::allroots
