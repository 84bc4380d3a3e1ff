// Rounding noise. A root of multiplicity m written out as a polynomial
// ((x-1.1)^4 as x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641) lies in a band about
// (eps x size of the terms)^(1/m) wide where the computed f is rounding
// noise: it changes sign, or is exactly 0, again and again, and every
// treatment would find root after root there until the interval's budget
// is spent. So the noise of f is measured where this may happen: in a grid
// interval that has spent kNoiseTrigger evaluations, where a minimisation
// ended, and where f is exactly 0.
//
// The measurement samples a short row of points a few ulps apart beside the
// smallest |f| of the grid interval; their second differences take away the
// smooth part of f and leave the noise, and kNoiseMargin times the third
// largest of them is the level below which f there cannot be told from 0
// (the two largest are ignored, so that a jump among the points is not
// taken for noise). The level is kept only when every |f| of the row is
// itself below it: a formula that computes f to a few ulps of f, like
// (x-1)^4, has noise far below f everywhere and never gets a level. Nor
// does a level above kNoiseShare of the largest |f| sampled: that is chaos
// (sin(1/x) near 0), not rounding (and a range that lies wholly inside a
// band has no level, as a range within the noise tells nothing).
//
// A kept level holds for its grid interval and the two beside it, and is
// carried on to the grid interval of every sample found within it, so that
// a band may grow over many grid intervals. A sample whose |f| is at most
// the level is "in noise"; Brent–Dekker steps and minimisations stop at the
// first sample in noise.
//
// Cost: a measurement costs kNoisePoints - 1 evaluations (at most
// kNoisePointsMost - 1) and is made at most kNoiseAttempts times per grid
// interval.

#include "roots/allroots/noise.h"

#include <cmath>
#include <cstdint>

namespace ostrel::roots::allroots {
namespace {

// The noise of a grid interval is measured from kNoisePoints (when they
// show too little, kNoisePointsMost) samples a few ulps apart beside its
// smallest |f|. An interval is measured again, at most kNoiseAttempts
// times, only when its smallest |f| has fallen below the level found by the
// last measurement or below kNoiseRetryRatio times the |f| where it was
// made.
constexpr int32_t kNoiseTrigger = 64;
constexpr int32_t kNoisePoints = 8;
constexpr int32_t kNoisePointsMost = 16;
constexpr double kNoiseMargin = 16.0;
constexpr int32_t kNoiseAttempts = 3;
// Rounding noise is a tiny share of the values f takes: a level above this
// share of the largest |f| sampled is chaos (sin(1/x) near 0, where f
// changes completely from one double to the next), not noise.
constexpr double kNoiseShare = 1e-6;
constexpr double kNoiseRetryRatio = 1e-3;

// A sample in the noise of a band measured beside its grid interval
// carries the band's level into its own.
void CarryBandLevel(AllRootsState &s, int32_t n) {
    if (!InNoise(s, n)) return;
    double &own = s.gridIntervals[GridInterval(s, X(s, n))].noiseLevel;
    own = std::fmax(own, NoiseLevelAt(s, X(s, n)));
}

// The sample with a value and the smallest |f| in grid interval k, walking
// from n (which lies in it); kNone when none has a value.
int32_t SmallestInGridInterval(const AllRootsState &s, int32_t n, int32_t k) {
    int32_t best = kNone;
    const auto consider = [&s, &best](int32_t i) {
        if (HasValue(s, i) && (best == kNone || std::fabs(F(s, i)) < std::fabs(F(s, best)))) best = i;
    };
    for (int32_t i = n; i != kNone && GridInterval(s, X(s, i)) == k; i = Prev(s, i)) consider(i);
    for (int32_t i = Next(s, n); i != kNone && GridInterval(s, X(s, i)) == k; i = Next(s, i)) consider(i);
    return best;
}

// Evaluates f at the points first..last - 1 of the row x(m) + j delta (or
// x(m) - j delta when the row does not fit below xhigh), a few ulps apart,
// and writes the values into values[]; values[0] is f at m. False when the
// range has no room for the whole row, the search has to stop or a point
// has no value.
bool SampleNoisePoints(AllRootsState &s, int32_t m, int32_t first, int32_t last, double *values) {
    const double x = X(s, m);
    const double delta = Tolerance(s, x);
    const double reach = (kNoisePointsMost - 1) * delta;
    double direction = 1.0;
    if (!(x + reach < s.search.xhigh)) {
        if (!(x - reach > s.search.xlow)) return false;
        direction = -1.0;
    }
    values[0] = F(s, m);
    for (int32_t j = first; j < last; ++j) {
        const double point = x + direction * j * delta;
        int32_t from = m;
        while (X(s, from) >= point) from = Prev(s, from);  // the head lies at xlow, below point
        const int32_t n = SampleAt(s, from, point);
        if (n == kNone) return false;
        CarryBandLevel(s, n);
        if (!HasValue(s, n)) return false;
        values[j] = F(s, n);
    }
    return true;
}

// The third largest |second difference| of values[0..count).
double ThirdLargestSecondDifference(const double *values, int32_t count) {
    double largest[3] = {0.0, 0.0, 0.0};
    for (int32_t j = 1; j + 1 < count; ++j) {
        double d = std::fabs(values[j - 1] - 2.0 * values[j] + values[j + 1]);
        if (!std::isfinite(d)) return 0.0;
        for (double &slot : largest)
            if (d > slot) {
                const double smaller = slot;
                slot = d;
                d = smaller;
            }
    }
    return largest[2];
}

bool AllEqual(const double *values, int32_t count) {
    for (int32_t j = 1; j < count; ++j)
        if (values[j] != values[0]) return false;
    return true;
}

double LargestMagnitude(const double *values, int32_t count) {
    double largest = 0.0;
    for (int32_t j = 0; j < count; ++j) largest = std::fmax(largest, std::fabs(values[j]));
    return largest;
}

// The noise level beside m, 0 when none shows; *row receives the largest
// |f| of the row it was measured from. Rounding near a multiple root often
// gives 0 or one step of the last place of the terms, mostly 0: when
// kNoisePoints show too few second differences, the row goes on to
// kNoisePointsMost.
double NoiseBeside(AllRootsState &s, int32_t m, double *row) {
    double values[kNoisePointsMost];
    *row = INFINITY;
    int32_t count = kNoisePoints;
    if (!SampleNoisePoints(s, m, 1, count, values)) return 0.0;
    double spread = ThirdLargestSecondDifference(values, count);
    if (spread == 0.0 && !AllEqual(values, count)) {
        count = kNoisePointsMost;
        if (!SampleNoisePoints(s, m, kNoisePoints, count, values)) return 0.0;
        spread = ThirdLargestSecondDifference(values, count);
    }
    *row = LargestMagnitude(values, count);
    return kNoiseMargin * spread;
}

// Gives the level to the grid intervals of every sample in the run of
// samples within it around m: a band may be wider than a grid interval.
void SpreadNoiseLevel(AllRootsState &s, int32_t m, double level) {
    const auto within = [&s, level](int32_t i) { return HasValue(s, i) && std::fabs(F(s, i)) <= level; };
    for (int32_t i = m; within(i); i = Prev(s, i)) {
        double &own = s.gridIntervals[GridInterval(s, X(s, i))].noiseLevel;
        own = std::fmax(own, level);
    }
    for (int32_t i = Next(s, m); within(i); i = Next(s, i)) {
        double &own = s.gridIntervals[GridInterval(s, X(s, i))].noiseLevel;
        own = std::fmax(own, level);
    }
}

}  // namespace

int32_t RunStart(const AllRootsState &s, int32_t n) {
    while (InNoise(s, Prev(s, n))) n = Prev(s, n);
    return n;
}

int32_t RunEnd(const AllRootsState &s, int32_t n) {
    while (InNoise(s, Next(s, n))) n = Next(s, n);
    return n;
}

// The level is kept only when every |f| of the row it was measured from is
// within it (a formula that computes f to a few ulps of f, a power of x - a,
// has noise far below f everywhere, also beside an exact 0 at a simple root,
// and only cancellation leaves a stretch where f is all noise) and it is at
// most kNoiseShare of the largest |f| sampled.
void MeasureNoise(AllRootsState &s, int32_t k, int32_t near) {
    GridIntervalRecord &interval = s.gridIntervals[k];
    if (interval.noiseLevel > 0.0 || interval.noiseAttempts >= kNoiseAttempts) return;
    const int32_t m = SmallestInGridInterval(s, near, k);
    if (m == kNone) return;
    const double smallest = std::fabs(F(s, m));
    if (!(smallest < interval.noiseRejected || smallest < kNoiseRetryRatio * interval.noiseMeasuredAt)) return;
    ++interval.noiseAttempts;
    interval.noiseMeasuredAt = smallest;
    double row = INFINITY;
    const double level = NoiseBeside(s, m, &row);
    if (level > 0.0 && row <= level && level <= kNoiseShare * s.search.largestMagnitude) {
        interval.noiseLevel = level;
        s.search.noiseFound = true;
        SpreadNoiseLevel(s, m, level);
    } else {
        interval.noiseRejected = level;
    }
}

double NoiseBesideSample(AllRootsState &s, int32_t m) {
    double row = INFINITY;
    const double level = NoiseBeside(s, m, &row);
    if (row == INFINITY) return INFINITY;
    return std::fmax(level, NoiseLevelAt(s, X(s, m)));
}

void MeasureNoiseAtGridZeros(AllRootsState &s) {
    for (int32_t n = s.search.head; n != kNone && !Stopped(s); n = Next(s, n))
        if (IsExactZero(s, n)) MeasureNoise(s, GridInterval(s, X(s, n)), n);
}

int32_t SampleWatchingNoise(AllRootsState &s, int32_t from, double x) {
    const int32_t n = SampleAt(s, from, x);
    if (n == kNone) return kNone;
    const int32_t k = GridInterval(s, x);
    if (s.search.gridDone && (s.gridIntervals[k].evaluations == kNoiseTrigger || IsExactZero(s, n)))
        MeasureNoise(s, k, n);
    CarryBandLevel(s, n);
    return n;
}

}  // namespace ostrel::roots::allroots
