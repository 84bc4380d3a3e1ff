// The sample list of an all-roots search, its queue of intervals, its one
// evaluation path and the first, uniform grid (see samples.h).

#include "roots/allroots/samples.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "ostrel.h"

namespace ostrel::roots::allroots {
namespace {

constexpr int32_t kScaleWalk = 256;  // samples looked at on each side for the scale
constexpr int32_t kBoundGrading = 10;  // points toward each bound, at 2^-1 .. 2^-10 of a grid step

void Enqueue(AllRootsState &s, int32_t n) {
    if (n == kNone || (s.samples[n].flags & kQueued) != 0) return;
    s.samples[n].flags |= kQueued;
    s.queue[(s.search.queueFirst + s.search.queueSize) % kSampleLimit] = n;
    ++s.search.queueSize;
}

// Files a sample at x after `from` (a sample left of x, or kNone for an
// empty list) and queues the intervals whose treatment it may change.
int32_t File(AllRootsState &s, int32_t from, double x, double f, bool hasValue) {
    const int32_t n = s.search.sampleCount++;
    s.samples[n] = Sample{x, hasValue ? f : 0.0, kNone, kNone, hasValue ? kHasValue : uint8_t{0}};
    if (hasValue) s.search.largestMagnitude = std::fmax(s.search.largestMagnitude, std::fabs(f));
    if (from == kNone) {
        s.search.head = s.search.tail = n;
    } else {
        int32_t left = from;
        while (Next(s, left) != kNone && X(s, Next(s, left)) < x) left = Next(s, left);
        const int32_t right = Next(s, left);
        s.samples[n].prev = left;
        s.samples[n].next = right;
        s.samples[left].next = n;
        if (right == kNone) {
            s.search.tail = n;
        } else {
            s.samples[right].prev = n;
        }
    }
    Enqueue(s, Prev(s, Prev(s, n)));
    Enqueue(s, Prev(s, n));
    Enqueue(s, n);
    Enqueue(s, Next(s, n));
    return n;
}

}  // namespace

double GridPoint(const AllRootsState &s, int32_t k) {
    if (k == kAllRootsGridIntervals) return s.search.xhigh;
    const double t = static_cast<double>(k) / kAllRootsGridIntervals;
    const double span = s.search.xhigh - s.search.xlow;
    const double x = std::isfinite(span) ? s.search.xlow + span * t
                                         : s.search.xlow * (1.0 - t) + s.search.xhigh * t;
    return std::fmin(std::fmax(x, s.search.xlow), s.search.xhigh);
}

int32_t GridIndexOf(const AllRootsState &s, double x) {
    const double low = s.search.xlow, high = s.search.xhigh;
    if (!(x >= low && x <= high)) return -1;
    const double span = high - low;
    const double t = std::isfinite(span) ? (x - low) / span : (x / 2 - low / 2) / (high / 2 - low / 2);
    const auto guess = static_cast<int32_t>(std::lround(t * kAllRootsGridIntervals));
    for (int32_t k = std::max(guess - 1, 0); k <= std::min(guess + 1, kAllRootsGridIntervals); ++k) {
        if (GridPoint(s, k) != x) continue;
        // Bounds a few doubles apart repeat grid points: the first of them.
        while (k > 0 && GridPoint(s, k - 1) == x) --k;
        return k;
    }
    return -1;
}

namespace {

// Samples the first and the last grid interval at kBoundGrading points
// that halve their distance to the bound each time. Roots crowding toward
// a bound (x sin(1/x) near a bound close to 0, a Chebyshev polynomial of
// high degree near +-1) then show in the samples at every scale, so that
// the curvature test can follow them there as it does inside the range.
void SampleTowardBounds(AllRootsState &s) {
    const double reach = s.search.gridStep / 2.0;
    for (int32_t k = 0; k < kBoundGrading && !Stopped(s); ++k) {
        const double d = std::ldexp(reach, -k);
        const double low = s.search.xlow + d;
        const double high = s.search.xhigh - d;
        if (low > s.search.xlow && low < GridPoint(s, 1)) SampleAt(s, s.search.head, low);
        if (high < s.search.xhigh && high > GridPoint(s, kAllRootsGridIntervals - 1)) {
            int32_t from = s.search.tail;
            while (from != kNone && X(s, from) >= high) from = Prev(s, from);
            if (from != kNone) SampleAt(s, from, high);
        }
    }
}

}  // namespace

void StartSamples(AllRootsState &s, AllRootsEvaluator evaluate, void *context, double xlow,
                  double xhigh) {
    s.search = SearchRecord{};
    s.search.evaluate = evaluate;
    s.search.context = context;
    s.search.xlow = xlow;
    s.search.xhigh = xhigh;
    for (GridIntervalRecord &interval : s.gridIntervals) interval = GridIntervalRecord{};
    double step = (xhigh - xlow) / kAllRootsGridIntervals;
    if (!std::isfinite(step)) step = xhigh / kAllRootsGridIntervals - xlow / kAllRootsGridIntervals;
    s.search.gridStep = step;
    s.search.absoluteTolerance =
        std::fmax(1e-3 * kEpsilon * std::fmax(std::fabs(xlow), std::fabs(xhigh)), 4.0 * DBL_MIN);
}

int32_t EvaluateAt(AllRootsState &s, double x, double *value) {
    const int32_t code = s.search.evaluate(s.search.context, x, value);
    ++s.search.evaluations;
    return code;
}

int32_t SampleAt(AllRootsState &s, int32_t from, double x) {
    if (Stopped(s)) return kNone;
    if (s.search.evaluations >= kAllRootsBudget) {
        s.search.budgetSpent = true;
        return kNone;
    }
    if (s.search.gridDone) {
        const int32_t k = GridInterval(s, x);
        int32_t &spent = s.gridIntervals[k].evaluations;
        if (spent >= IntervalBudget(s, k)) {
            s.search.intervalBudgetSpent = true;
            return kNone;
        }
        ++spent;
    }
    double value = 0.0;
    const int32_t code = EvaluateAt(s, x, &value);
    if (OSTREL_IS_FATAL(code)) {
        s.search.fatalCode = code;
        return kNone;
    }
    // A value that is not a finite number is no value either.
    return File(s, from, x, value, code == 0 && std::isfinite(value));
}

void SampleGrid(AllRootsState &s) {
    double last = 0.0;
    for (int32_t k = 0; k <= kAllRootsGridIntervals; ++k) {
        const double x = GridPoint(s, k);
        // Bounds only a few doubles apart give repeated grid points.
        if (k > 0 && x <= last) continue;
        if (k < kAllRootsGridIntervals && k > 0 && x >= s.search.xhigh) continue;
        if (SampleAt(s, s.search.tail, x) == kNone) break;
        last = x;
    }
    SampleTowardBounds(s);
    // From here on every grid interval keeps to its own budget.
    s.search.gridDone = true;
}

int32_t TakeQueued(AllRootsState &s) {
    if (s.search.queueSize == 0) return kNone;
    const int32_t n = s.queue[s.search.queueFirst];
    s.search.queueFirst = (s.search.queueFirst + 1) % kSampleLimit;
    --s.search.queueSize;
    s.samples[n].flags &= static_cast<uint8_t>(~kQueued);
    return n;
}

double LocalScale(const AllRootsState &s, int32_t n) {
    double scale = std::fabs(F(s, n));
    const double reach = s.search.gridStep;
    int32_t k = Prev(s, n);
    for (int32_t i = 0; i < kScaleWalk && k != kNone && X(s, n) - X(s, k) <= reach; ++i, k = Prev(s, k))
        if (HasValue(s, k)) scale = std::fmax(scale, std::fabs(F(s, k)));
    k = Next(s, n);
    for (int32_t i = 0; i < kScaleWalk && k != kNone && X(s, k) - X(s, n) <= reach; ++i, k = Next(s, k))
        if (HasValue(s, k)) scale = std::fmax(scale, std::fabs(F(s, k)));
    return scale;
}

}  // namespace ostrel::roots::allroots
