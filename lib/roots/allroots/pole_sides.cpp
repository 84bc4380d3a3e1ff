// The two sides of a pole (see pole_sides.h).

#include "roots/allroots/pole_sides.h"

#include <cmath>
#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

// A pole: |f| at the change is more than kPoleGrowth times |f| at a
// sample kPoleReach times farther out (1/(x - p) gives kPoleReach, a jump
// about 1).
constexpr double kPoleGrowth = 100.0;
constexpr double kPoleReach = 1000.0;
// Samples placed on one side of a pole at most: doubling from the least
// distance to a grid step never needs more than about 64 (the exponent
// range of a double's spacing against a grid step).
constexpr int32_t kPoleSideLimit = 80;

int32_t Outward(const AllRootsState &s, int32_t n, int32_t direction) {
    return direction > 0 ? Next(s, n) : Prev(s, n);
}

// Whether |f| at n, the sample beside the pole at p, is more than
// kPoleGrowth times |f| at the first sample with a value at least
// kPoleReach times farther from p.
bool GrowsTowardPole(const AllRootsState &s, int32_t n, double p, int32_t direction) {
    const double near = std::fabs(X(s, n) - p);
    for (int32_t k = Outward(s, n, direction); k != kNone; k = Outward(s, k, direction)) {
        if (std::fabs(X(s, k) - p) < kPoleReach * near) continue;
        if (!HasValue(s, k)) return false;
        return std::fabs(F(s, n)) > kPoleGrowth * std::fabs(F(s, k));
    }
    return false;
}

// Samples one side of the pole at p from its sample n outward.
void SampleOneSide(AllRootsState &s, int32_t n, double p, int32_t direction) {
    const bool negative = Negative(F(s, n));
    const double reach = std::fabs(s.search.gridStep);
    for (int32_t step = 0; step < kPoleSideLimit; ++step) {
        if (!HasValue(s, n) || F(s, n) == 0.0 || Negative(F(s, n)) != negative) return;
        // Beside a pole between adjacent doubles the midpoint p may be the
        // sample itself: the first step then goes a few ulps out.
        const double distance = std::fmax(std::fabs(X(s, n) - p), Tolerance(s, p));
        if (distance >= reach) return;
        const int32_t k = Outward(s, n, direction);
        if (k == kNone) return;
        if (std::fabs(X(s, k) - p) <= 2.0 * distance) {
            n = k;
            continue;
        }
        const double x = p + direction * 2.0 * distance;
        if (!(x > s.search.xlow && x < s.search.xhigh)) return;
        if (direction > 0 ? !(x > X(s, n) && x < X(s, k)) : !(x < X(s, n) && x > X(s, k))) return;
        const int32_t added = SampleWatchingNoise(s, direction > 0 ? n : k, x);
        if (added == kNone) return;
        n = added;
    }
}

}  // namespace

bool StraddlesPole(const AllRootsState &s, int32_t l, int32_t r) {
    if ((s.samples[l].flags & kPoleSides) != 0) return false;
    const double p = Midpoint(X(s, l), X(s, r));
    return GrowsTowardPole(s, l, p, -1) && GrowsTowardPole(s, r, p, +1);
}

void SamplePoleSides(AllRootsState &s, int32_t l, int32_t r) {
    s.samples[l].flags |= kPoleSides;
    s.samples[r].flags |= kPoleSides;
    const double p = Midpoint(X(s, l), X(s, r));
    SampleOneSide(s, l, p, -1);
    if (!Stopped(s)) SampleOneSide(s, r, p, +1);
}

}  // namespace ostrel::roots::allroots
