// Narrow lobes (see lobes.h).

#include "roots/allroots/lobes.h"

#include <cmath>
#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {
namespace {

// A lobe narrower than this many grid steps is one where roots crowd.
constexpr double kNarrowLobe = 4.0;
// Gaps in a narrow lobe are at most this share of its width.
constexpr double kLobeSpacing = 4.0;
// A lobe is sampled at the spacing a narrower neighbour asks for, but the
// width it is sampled against is never below a kNeighbourReach-th of its
// own.
constexpr double kNeighbourReach = 16.0;

// Whether sample n may belong to a lobe: a value other than 0, not in noise.
bool InLobe(const AllRootsState &s, int32_t n) {
    return HasValue(s, n) && F(s, n) != 0.0 && !InNoise(s, n);
}

// Where the lobe whose outermost sample is n ends toward `outer` (the next
// sample outward): at an exact zero or a sample in noise there (a root, or
// the band of noise around one), halfway to a sample of the other sign,
// else at n itself (a bound, the edge of the domain). Sets *root when it
// ends at a root, and *last to its last sample: the zero or the sample in
// noise, or n.
double LobeEnd(const AllRootsState &s, int32_t n, int32_t outer, bool *root, int32_t *last) {
    *last = n;
    if (IsExactZero(s, outer) || InNoise(s, outer)) {
        *root = true;
        *last = outer;
        return X(s, outer);
    }
    *root = InLobe(s, outer) && Negative(F(s, outer)) != Negative(F(s, n));
    return *root ? Midpoint(std::fmin(X(s, n), X(s, outer)), std::fmax(X(s, n), X(s, outer))) : X(s, n);
}

// Samples the midpoints of the gaps wider than `gap` from a to b.
int32_t SampleWideGaps(AllRootsState &s, int32_t a, int32_t b, double gap) {
    int32_t added = 0;
    for (int32_t n = a; n != b && !Stopped(s);) {
        const int32_t next = Next(s, n);
        if (X(s, next) - X(s, n) > gap) {
            const double middle = Midpoint(X(s, n), X(s, next));
            if (middle > X(s, n) && middle < X(s, next) && SampleWatchingNoise(s, n, middle) != kNone) ++added;
        }
        n = next;
    }
    return added;
}

// One lobe: its samples a..b (all of one sign), the samples first..last
// whose gaps belong to it (with an exact zero that bounds it), where it
// begins and ends, whether a root bounds it on each side, and the sample
// after it, taken before any sample is added inside it.
struct Lobe {
    int32_t a = kNone, b = kNone, first = kNone, last = kNone, after = kNone;
    double from = 0.0, to = 0.0;
    bool leftRoot = false, rightRoot = false;
    bool valid = false;
    // Only samples with a value (exact zeros, noise) lie between it and the
    // lobe before: the two meet at a root.
    bool meetsPrevious = false;
};

// The first lobe at or after sample n; false when there is none.
bool FindLobe(const AllRootsState &s, int32_t n, Lobe *lobe) {
    bool onlyValues = true;
    for (; n != kNone && !InLobe(s, n); n = Next(s, n))
        if (!HasValue(s, n)) onlyValues = false;
    if (n == kNone) return false;
    Lobe l;
    l.meetsPrevious = onlyValues;
    l.a = l.b = n;
    while (InLobe(s, Next(s, l.b)) && Negative(F(s, Next(s, l.b))) == Negative(F(s, l.a))) l.b = Next(s, l.b);
    l.after = Next(s, l.b);
    l.from = LobeEnd(s, l.a, Prev(s, l.a), &l.leftRoot, &l.first);
    l.to = LobeEnd(s, l.b, l.after, &l.rightRoot, &l.last);
    l.valid = true;
    *lobe = l;
    return true;
}

}  // namespace

int32_t SampleNarrowLobes(AllRootsState &s) {
    int32_t added = 0;
    const double narrow = kNarrowLobe * s.search.gridStep;
    Lobe previous{}, current{}, following{};
    if (!FindLobe(s, s.search.head, &current)) return 0;
    bool more = true;
    while (more && !Stopped(s)) {
        more = FindLobe(s, current.after, &following);
        // A lobe is bounded by a root on at least one side; one between two
        // bounds or edges is the whole stretch, not a lobe.
        const double width = current.to - current.from;
        if ((current.leftRoot || current.rightRoot) && width < narrow && width > 0.0) {
            // A lobe much wider than a neighbour it meets at a root may be
            // several lobes seen through samples spaced at their period.
            double finest = width;
            if (previous.valid && previous.rightRoot && current.leftRoot && current.meetsPrevious)
                finest = std::fmin(finest, previous.to - previous.from);
            if (more && current.rightRoot && following.leftRoot && following.meetsPrevious)
                finest = std::fmin(finest, following.to - following.from);
            const double gap = std::fmax(finest, width / kNeighbourReach) / kLobeSpacing;
            added += SampleWideGaps(s, current.first, current.last, gap);
        }
        previous = current;
        previous.valid = true;
        current = following;
    }
    return added;
}

}  // namespace ostrel::roots::allroots
