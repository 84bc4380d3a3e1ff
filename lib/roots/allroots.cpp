// The all-roots search: every root of f in [xlow, xhigh], polished to a few
// units in the last place, found by sampling that follows the function.
//
// Samples. Every evaluation becomes a sample (x, f or "no value") in one
// list kept in ascending x, so that whatever a refinement learns is seen by
// the rest of the search. The search starts from a uniform grid of
// kAllRootsGridIntervals intervals (both bounds included) and then works
// through a queue of intervals between neighbouring samples, first in first
// out, so that the whole range is treated before any part of it is refined
// further (a formula with endless roots near one point spends its budget
// there only after the rest); an interval is queued again whenever a sample
// is filed next to it. "A few ulps" is 2 eps |x| plus an absolute floor of
// 1e-3 eps times the larger bound's magnitude, which ends refinements
// toward 0. Each interval gets one of these treatments:
//
//   value on one side only   bisection to the edge of the formula's domain,
//                            to adjacent doubles (a few ulps);
//   change of sign           Brent–Dekker steps (inverse quadratic and
//                            secant steps guarded by bisection) to a bracket
//                            of a few ulps; at most kBracketLimit steps;
//   same sign, |f| having a local minimum at an end sample whose parabola
//   through the neighbours (or the corner of the lines through the next
//   pairs, for |x - a|) foresees |f| falling below half of it
//                            minimisation of |f| by parabolic or corner
//                            steps guarded by golden-section steps; it ends
//                            when a sign change or an exact zero appears
//                            (then the treatments above take over), when
//                            |f| stops halving for kStallSteps steps, at a
//                            few ulps, or after kProbeLimit steps;
//   same sign otherwise      a midpoint when the two parabolas through the
//                            neighbouring samples disagree at the interval's
//                            middle by more than kCurvatureRatio times the
//                            value there (or either of them crosses zero),
//                            down to 1/kSubdivisionDepth of a grid step;
//   both ends in noise       nothing (see below; this and the next come
//                            before every treatment but the first);
//   one end in noise         bisection to the edge of the band of noise, to
//                            kBandEdgeFraction of the band's width found so
//                            far (or a few ulps).
//
// Rounding noise. A root of multiplicity m written out as a polynomial
// ((x-1.1)^4 as x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641) lies in a band about
// (eps x size of the terms)^(1/m) wide where the computed f is rounding
// noise: it changes sign, or is exactly 0, again and again, and every
// treatment above would find root after root there until the interval's
// budget is spent. So the noise of f is measured where this may happen: in
// a grid interval that has spent kNoiseTrigger evaluations, where a
// minimisation ended, and where f is exactly 0. The measurement samples a
// short row of points a few ulps apart beside the smallest |f| of the grid
// interval; their second differences take away the smooth part of f and
// leave the noise, and kNoiseMargin times the third largest of them is the
// level below which f there cannot be told from 0 (the two largest are
// ignored, so that a jump among the points is not taken for noise). The
// level is kept only when every |f| of the row is itself below it: a
// formula that computes f to a few ulps of f, like (x-1)^4, has noise far
// below f everywhere and never gets a level. Nor does a level above
// kNoiseShare of the largest |f| sampled: that is chaos (sin(1/x) near 0),
// not rounding (and a range that lies wholly inside a band has no level,
// as a range within the noise tells nothing). A kept level holds for its grid
// interval and the two beside it, and is carried on to the grid interval of
// every sample found within it, so that a band may grow over many grid
// intervals. A sample whose |f| is at most the level is "in noise"; Brent–
// Dekker steps and minimisations stop at the first sample in noise.
//
// Roots. When the queue is empty (or the budget of kAllRootsBudget
// evaluations is spent; an interval whose own budget is spent is left as it
// is) one pass over the samples reads the roots off, in ascending order.
// "Scale" is the largest |f| among the samples within one
// grid step of the point.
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
// Roots closer together than kClusterWidth relative are merged into one (a
// root of even multiplicity computed with rounding shows a few sign changes
// within about sqrt(eps) of it, also where its noise was never measured);
// the merged root lies in the middle of the cluster. Its flag is
// kSignChangingRoot when f has opposite signs just left and just right of
// the cluster, kTouchingRoot when it has one sign there; when a side is not
// known, by the parity of the sign changes in it. A root at a bound or at
// the edge of the domain is seen from one side only and is flagged
// kSignChangingRoot.
//
// Cost. One evaluation per grid point, about ten per simple root, a few per
// local minimum of |f| that is not a root, up to ~60 per domain edge; a
// measurement of the noise costs kNoisePoints - 1 (at most kNoisePointsMost
// - 1) and is made at most kNoiseAttempts times per grid interval; a band of
// noise costs its measurement and about a dozen bisections per edge. Never
// more than kIntervalBudget inside one grid interval, and never more than
// kAllRootsBudget in all. The samples and roots live in fixed process-wide
// tables sized by that budget.

#include "roots/allroots.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace ostrel::roots {
namespace {

constexpr double kEpsilon = DBL_EPSILON;
constexpr int32_t kNone = -1;

// One sample per evaluation; the roots come from samples and from pairs of
// neighbouring samples, so twice as many roots as samples can never occur.
constexpr int32_t kSampleLimit = kAllRootsBudget;
constexpr int32_t kRootLimit = 2 * kAllRootsBudget;

constexpr int32_t kBracketLimit = 200;
constexpr int32_t kProbeLimit = 100;
constexpr int32_t kStallSteps = 3;
constexpr int32_t kSubdivisionDepth = 1024;
constexpr double kCurvatureRatio = 0.5;
constexpr int32_t kScaleWalk = 256;  // samples looked at on each side for the scale

constexpr double kSignChangeResidual = 1e-6;
constexpr double kTouchResidual = 1e-9;
constexpr double kBoundResidual = 1e-9;
constexpr double kEdgeResidual = 1e-6;
// The minimisation stops at once when |f| is this far below the scale; it
// is so small that roots of high multiplicity, where |f| stays tiny over a
// wide stretch, are still refined toward their centre.
constexpr double kRoundingResidual = DBL_EPSILON * DBL_EPSILON;
// 16 sqrt(eps): roots closer than this (relative) are one root.
constexpr double kClusterWidth = 16.0 * 1.4901161193847656e-08;
constexpr double kGolden = 0.3819660112501051;

// Rounding noise. The noise of a grid interval is measured from
// kNoisePoints (when they show too little, kNoisePointsMost) samples a few
// ulps apart beside its smallest |f|. Their
// second differences remove the smooth part of f and leave the noise; the
// third largest of them (so that a jump among the points, which spoils two,
// is ignored) times kNoiseMargin is the level below which a value of f
// there cannot be told from 0. An interval is measured again, at most
// kNoiseAttempts times, only when its smallest |f| has fallen below the
// level found by the last measurement or below kNoiseRetryRatio times the
// |f| where it was made.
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
// The edges of a band of noise are located to this fraction of its width.
constexpr double kBandEdgeFraction = 1.0 / 32.0;

// Flags of a sample.
constexpr uint8_t kHasValue = 1;
constexpr uint8_t kProbed = 2;    // a minimisation started here or filed this sample
constexpr uint8_t kQueued = 4;    // the interval to the right is in the queue
constexpr uint8_t kTouching = 8;  // a minimisation confirmed a touching root here

struct Sample {
    double x;
    double f;  // 0 when the sample has no value
    int32_t prev;
    int32_t next;
    uint8_t flags;
};

struct SearchRecord {
    AllRootsEvaluator evaluate;
    void *context;
    double xlow;
    double xhigh;
    double gridStep;
    double absoluteTolerance;
    int32_t evaluations;
    int32_t fatalCode;
    bool budgetSpent;
    bool intervalBudgetSpent;
    int32_t sampleCount;
    int32_t head;
    int32_t tail;
    int32_t queueFirst;
    int32_t queueSize;
    int32_t rootCount;
    double largestMagnitude;  // the largest |f| of all samples
    bool gridDone;
    bool measuringNoise;
};

SearchRecord search;
Sample samples[kSampleLimit];
// A ring of intervals to treat, named by their left sample; each sample is
// in it at most once at a time, so it never holds more than kSampleLimit.
int32_t queue[kSampleLimit];
int32_t intervalEvaluations[kAllRootsGridIntervals];
// The noise level measured in each grid interval; 0 when it was not
// measured or the measurement found f there larger than its noise. Then
// the |f| where it was last measured, the level found there and the count
// of measurements.
double noiseLevel[kAllRootsGridIntervals];
double noiseRejected[kAllRootsGridIntervals];
double noiseMeasuredAt[kAllRootsGridIntervals];
int32_t noiseAttempts[kAllRootsGridIntervals];
double rootX[kRootLimit];
int32_t rootFlag[kRootLimit];
// The samples whose signs are those of f just left and just right of each
// root (kNone when not known): they decide whether a merged cluster
// changes sign.
int32_t rootBefore[kRootLimit];
int32_t rootAfter[kRootLimit];

// ---- Samples -------------------------------------------------------------

bool Stopped() { return search.fatalCode != 0 || search.budgetSpent; }
bool HasValue(int32_t n) { return n != kNone && (samples[n].flags & kHasValue) != 0; }
int32_t Prev(int32_t n) { return n == kNone ? kNone : samples[n].prev; }
int32_t Next(int32_t n) { return n == kNone ? kNone : samples[n].next; }
double X(int32_t n) { return samples[n].x; }
double F(int32_t n) { return samples[n].f; }
bool Negative(double f) { return f < 0.0; }

double Tolerance(double x) { return 2.0 * kEpsilon * std::fabs(x) + search.absoluteTolerance; }

// Whether two samples are within a few ulps of each other.
bool Resolved(int32_t a, int32_t b) {
    const double xa = X(a);
    const double xb = X(b);
    return xb - xa <= 2.0 * Tolerance(std::fmax(std::fabs(xa), std::fabs(xb)));
}

double Midpoint(double a, double b) {
    const double m = a + (b - a) / 2.0;
    return std::isfinite(m) ? m : a / 2.0 + b / 2.0;
}

void Enqueue(int32_t n) {
    if (n == kNone || (samples[n].flags & kQueued) != 0) return;
    samples[n].flags |= kQueued;
    queue[(search.queueFirst + search.queueSize) % kSampleLimit] = n;
    ++search.queueSize;
}

// Files a sample at x after `from` (a sample left of x, or kNone for an
// empty list) and queues the intervals whose treatment it may change.
int32_t File(int32_t from, double x, double f, bool hasValue) {
    const int32_t n = search.sampleCount++;
    samples[n] = Sample{x, hasValue ? f : 0.0, kNone, kNone, hasValue ? kHasValue : uint8_t{0}};
    if (hasValue) search.largestMagnitude = std::fmax(search.largestMagnitude, std::fabs(f));
    if (from == kNone) {
        search.head = search.tail = n;
    } else {
        int32_t left = from;
        while (Next(left) != kNone && X(Next(left)) < x) left = Next(left);
        const int32_t right = Next(left);
        samples[n].prev = left;
        samples[n].next = right;
        samples[left].next = n;
        if (right == kNone) {
            search.tail = n;
        } else {
            samples[right].prev = n;
        }
    }
    Enqueue(Prev(Prev(n)));
    Enqueue(Prev(n));
    Enqueue(n);
    Enqueue(Next(n));
    return n;
}

// The grid interval that holds x.
int32_t GridInterval(double x) {
    const double k = std::floor((x - search.xlow) / search.gridStep);
    if (!(k > 0.0)) return 0;
    return k >= kAllRootsGridIntervals - 1 ? kAllRootsGridIntervals - 1 : static_cast<int32_t>(k);
}

void MeasureNoise(int32_t k, int32_t near);
double NoiseLevelAt(double x);
bool InNoise(int32_t n);

bool IsExactZero(int32_t n) { return HasValue(n) && F(n) == 0.0; }

// Evaluates f at x and files the sample after `from`. Returns the sample,
// or kNone when the search has to stop (a fatal code, or the budget spent)
// or the grid interval of x has spent its own budget. The evaluation that
// brings a grid interval to kNoiseTrigger, and one that finds f exactly 0
// (rounding makes whole stretches 0 around a multiple root), also measure
// the noise there.
int32_t SampleAt(int32_t from, double x) {
    if (Stopped()) return kNone;
    if (search.evaluations >= kAllRootsBudget) {
        search.budgetSpent = true;
        return kNone;
    }
    const int32_t k = GridInterval(x);
    if (search.gridDone) {
        int32_t &spent = intervalEvaluations[k];
        if (spent >= kIntervalBudget) {
            search.intervalBudgetSpent = true;
            return kNone;
        }
        ++spent;
    }
    double value = 0.0;
    const int32_t code = search.evaluate(search.context, x, &value);
    ++search.evaluations;
    if (code >= 100) {
        search.fatalCode = code;
        return kNone;
    }
    // A value that is not a finite number is no value either.
    const int32_t n = File(from, x, value, code == 0 && std::isfinite(value));
    if (search.gridDone && (intervalEvaluations[k] == kNoiseTrigger || IsExactZero(n)))
        MeasureNoise(k, n);
    // A sample in the noise of a band beside its grid interval carries the
    // band's level into its own, so that the band may grow past it.
    if (InNoise(n)) noiseLevel[k] = std::fmax(noiseLevel[k], NoiseLevelAt(x));
    return n;
}

// The largest |f| among the samples within one grid step of n.
double LocalScale(int32_t n) {
    double scale = std::fabs(F(n));
    const double reach = search.gridStep;
    int32_t k = Prev(n);
    for (int32_t i = 0; i < kScaleWalk && k != kNone && X(n) - X(k) <= reach; ++i, k = Prev(k))
        if (HasValue(k)) scale = std::fmax(scale, std::fabs(F(k)));
    k = Next(n);
    for (int32_t i = 0; i < kScaleWalk && k != kNone && X(k) - X(n) <= reach; ++i, k = Next(k))
        if (HasValue(k)) scale = std::fmax(scale, std::fabs(F(k)));
    return scale;
}

// ---- Rounding noise -------------------------------------------------------

// The sample with a value and the smallest |f| in grid interval k, walking
// from n (which lies in it); kNone when none has a value.
int32_t SmallestInGridInterval(int32_t n, int32_t k) {
    int32_t best = kNone;
    const auto consider = [&best](int32_t s) {
        if (HasValue(s) && (best == kNone || std::fabs(F(s)) < std::fabs(F(best)))) best = s;
    };
    for (int32_t s = n; s != kNone && GridInterval(X(s)) == k; s = Prev(s)) consider(s);
    for (int32_t s = Next(n); s != kNone && GridInterval(X(s)) == k; s = Next(s)) consider(s);
    return best;
}

// Evaluates f at the points first..last - 1 of the row x(m) + j delta (or
// x(m) - j delta when the row does not fit below xhigh), a few ulps apart,
// and writes the values into values[]; values[0] is f at m. False when the
// range has no room for the whole row, the search has to stop or a point
// has no value.
bool SampleNoisePoints(int32_t m, int32_t first, int32_t last, double *values) {
    const double x = X(m);
    const double delta = Tolerance(x);
    const double reach = (kNoisePointsMost - 1) * delta;
    double direction = 1.0;
    if (!(x + reach < search.xhigh)) {
        if (!(x - reach > search.xlow)) return false;
        direction = -1.0;
    }
    values[0] = F(m);
    for (int32_t j = first; j < last; ++j) {
        const double point = x + direction * j * delta;
        int32_t from = m;
        while (X(from) >= point) from = Prev(from);  // the head lies at xlow, below point
        const int32_t s = SampleAt(from, point);
        if (s == kNone || !HasValue(s)) return false;
        values[j] = F(s);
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
double NoiseBeside(int32_t m, double *row) {
    double values[kNoisePointsMost];
    *row = INFINITY;
    int32_t count = kNoisePoints;
    if (!SampleNoisePoints(m, 1, count, values)) return 0.0;
    double spread = ThirdLargestSecondDifference(values, count);
    if (spread == 0.0 && !AllEqual(values, count)) {
        count = kNoisePointsMost;
        if (!SampleNoisePoints(m, kNoisePoints, count, values)) return 0.0;
        spread = ThirdLargestSecondDifference(values, count);
    }
    *row = LargestMagnitude(values, count);
    return kNoiseMargin * spread;
}

// Gives the level to the grid intervals of every sample in the run of
// samples within it around m: a band may be wider than a grid interval.
void SpreadNoiseLevel(int32_t m, double level) {
    const auto within = [level](int32_t s) { return HasValue(s) && std::fabs(F(s)) <= level; };
    for (int32_t s = m; within(s); s = Prev(s)) {
        double &own = noiseLevel[GridInterval(X(s))];
        own = std::fmax(own, level);
    }
    for (int32_t s = Next(m); within(s); s = Next(s)) {
        double &own = noiseLevel[GridInterval(X(s))];
        own = std::fmax(own, level);
    }
}

// Measures the noise of grid interval k beside its smallest |f|. The level
// is kept only when every |f| of the row it was measured from is within it
// (a formula that computes f to a few ulps of f, a power of x - a, has
// noise far below f everywhere, also beside an exact 0 at a simple root, and
// only cancellation leaves a stretch where f is all noise) and it is at
// most kNoiseShare of the largest |f| sampled.
void MeasureNoise(int32_t k, int32_t near) {
    if (search.measuringNoise || noiseLevel[k] > 0.0 || noiseAttempts[k] >= kNoiseAttempts) return;
    const int32_t m = SmallestInGridInterval(near, k);
    if (m == kNone) return;
    const double smallest = std::fabs(F(m));
    if (!(smallest < noiseRejected[k] || smallest < kNoiseRetryRatio * noiseMeasuredAt[k])) return;
    ++noiseAttempts[k];
    noiseMeasuredAt[k] = smallest;
    search.measuringNoise = true;
    double row = INFINITY;
    const double level = NoiseBeside(m, &row);
    search.measuringNoise = false;
    if (level > 0.0 && row <= level && level <= kNoiseShare * search.largestMagnitude) {
        noiseLevel[k] = level;
        SpreadNoiseLevel(m, level);
    } else {
        noiseRejected[k] = level;
    }
}

// The noise level at x: the largest measured in its grid interval and the
// two beside it (a band may reach over a grid point).
double NoiseLevelAt(double x) {
    const int32_t k = GridInterval(x);
    double level = noiseLevel[k];
    if (k > 0) level = std::fmax(level, noiseLevel[k - 1]);
    if (k + 1 < kAllRootsGridIntervals) level = std::fmax(level, noiseLevel[k + 1]);
    return level;
}

// Whether f at sample n cannot be told from 0 for the rounding noise there.
bool InNoise(int32_t n) {
    if (!HasValue(n)) return false;
    const double level = NoiseLevelAt(X(n));
    return level > 0.0 && std::fabs(F(n)) <= level;
}

// The first and the last sample of the run of samples in noise holding n.
int32_t RunStart(int32_t n) {
    while (InNoise(Prev(n))) n = Prev(n);
    return n;
}

int32_t RunEnd(int32_t n) {
    while (InNoise(Next(n))) n = Next(n);
    return n;
}

// ---- The grid ------------------------------------------------------------

double GridPoint(int32_t k) {
    if (k == kAllRootsGridIntervals) return search.xhigh;
    const double t = static_cast<double>(k) / kAllRootsGridIntervals;
    const double span = search.xhigh - search.xlow;
    const double x = std::isfinite(span) ? search.xlow + span * t
                                         : search.xlow * (1.0 - t) + search.xhigh * t;
    return std::fmin(std::fmax(x, search.xlow), search.xhigh);
}

void SampleGrid() {
    double last = 0.0;
    for (int32_t k = 0; k <= kAllRootsGridIntervals; ++k) {
        const double x = GridPoint(k);
        // Bounds only a few doubles apart give repeated grid points.
        if (k > 0 && x <= last) continue;
        if (k < kAllRootsGridIntervals && k > 0 && x >= search.xhigh) continue;
        if (SampleAt(search.tail, x) == kNone) return;
        last = x;
    }
}

// ---- Treatments ----------------------------------------------------------

// Bisects between neighbours l and r, one with a value and one without,
// until the edge of the domain lies between adjacent samples.
void FindDomainEdge(int32_t l, int32_t r) {
    // Down to adjacent doubles, so that an edge where f is exactly 0 (the
    // square root of 1 - x*x at 1) is met; near 0 the absolute tolerance
    // ends it.
    while (X(r) - X(l) > 2.0 * search.absoluteTolerance) {
        const double middle = Midpoint(X(l), X(r));
        if (!(middle > X(l) && middle < X(r))) return;
        const int32_t m = SampleAt(l, middle);
        if (m == kNone) return;
        if (HasValue(m) == HasValue(l)) {
            l = m;
        } else {
            r = m;
        }
    }
}

// Brent–Dekker refinement of the change of sign between neighbours l and r
// to a bracket of a few ulps. Every point is filed, so the final bracket is
// a pair of neighbouring samples; a point without a value or an exact zero
// ends the refinement and leaves the rest to the queue.
void RefineSignChange(int32_t l, int32_t r) {
    double a = X(l), fa = F(l);
    double b = X(r), fb = F(r);
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (int32_t step = 0; step < kBracketLimit; ++step) {
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, fa = fb;
            b = c, fb = fc;
            c = a, fc = fa;
        }
        const double tol = Tolerance(b);
        const double m = 0.5 * c - 0.5 * b;
        if (std::fabs(m) <= tol || fb == 0.0) return;
        if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
            d = e = m;
        } else {
            double s = fb / fa, p, q;
            if (a == c) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                const double qa = fa / fc, rb = fb / fc;
                p = s * (2.0 * m * qa * (qa - rb) - (b - a) * (rb - 1.0));
                q = (qa - 1.0) * (rb - 1.0) * (s - 1.0);
            }
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            s = e;
            e = d;
            if (2.0 * p < 3.0 * m * q - std::fabs(tol * q) && p < std::fabs(0.5 * s * q)) {
                d = p / q;
            } else {
                d = e = m;
            }
        }
        a = b, fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
        const int32_t n = SampleAt(l, b);
        if (n == kNone || !HasValue(n) || InNoise(n)) return;
        fb = F(n);
        if (Negative(fb) == Negative(fc) && fb != 0.0 && fc != 0.0) {
            c = a, fc = fa;
            d = e = b - a;
        }
    }
}

// The parabola through the neighbours a, m, b: its vertex *u and the value
// there; returns false when it opens downward or is degenerate.
bool ParabolaVertex(int32_t a, int32_t m, int32_t b, double sign, double *u, double *value) {
    const double xa = X(a), xm = X(m), xb = X(b);
    const double fa = sign * F(a), fm = sign * F(m), fb = sign * F(b);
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
bool CornerPoint(int32_t a, int32_t b, double sign, double *u, double *value) {
    const int32_t pa = Prev(a), nb = Next(b);
    if (!HasValue(pa) || !HasValue(nb)) return false;
    const double left = sign * (F(a) - F(pa)) / (X(a) - X(pa));
    const double right = sign * (F(nb) - F(b)) / (X(nb) - X(b));
    if (!(left < 0.0 && right > 0.0)) return false;
    // sign f(a) + left (u - xa) = sign f(b) + right (u - xb)
    *u = (sign * F(b) - sign * F(a) + left * X(a) - right * X(b)) / (left - right);
    *value = sign * F(a) + left * (*u - X(a));
    return std::isfinite(*u) && std::isfinite(*value) && *u > X(a) && *u < X(b);
}

// Whether the sample m is a local minimum of |f| between neighbours of its
// own sign that is worth minimising: the parabola through the three, or the
// corner of the lines through the outer pairs, foresees |f| falling below
// half of |f(m)|.
bool WorthProbing(int32_t m) {
    if (!HasValue(m) || (samples[m].flags & kProbed) != 0) return false;
    const int32_t a = Prev(m), b = Next(m);
    if (!HasValue(a) || !HasValue(b)) return false;
    const double fm = F(m);
    if (fm == 0.0 || F(a) == 0.0 || F(b) == 0.0) return false;
    if (Negative(F(a)) != Negative(fm) || Negative(F(b)) != Negative(fm)) return false;
    const double am = std::fabs(fm), aa = std::fabs(F(a)), ab = std::fabs(F(b));
    if (am > aa || am > ab || (am == aa && am == ab)) return false;
    const double sign = Negative(fm) ? -1.0 : 1.0;
    double u = 0.0, low = 0.0;
    if (ParabolaVertex(a, m, b, sign, &u, &low) && low < 0.5 * am) return true;
    return CornerPoint(a, b, sign, &u, &low) && low < 0.5 * am;
}

// The next point of the minimisation between neighbours a, m, b: the
// parabola's vertex, or after a step that did not halve |f| the corner of
// the outer lines, when it lies well inside and the bracket shrinks fast
// enough; else a golden-section point in the larger part.
double NextProbePoint(int32_t a, int32_t m, int32_t b, double sign, bool stalled,
                      bool forceGolden) {
    const double xa = X(a), xm = X(m), xb = X(b);
    const double tol = Tolerance(xm);
    const auto usable = [&](double u) { return u > xa + tol && u < xb - tol && std::fabs(u - xm) >= tol; };
    double u = 0.0, low = 0.0;
    if (!forceGolden) {
        if (stalled && CornerPoint(a, b, sign, &u, &low) && usable(u)) return u;
        if (ParabolaVertex(a, m, b, sign, &u, &low) && usable(u)) return u;
    }
    return (xb - xm > xm - xa) ? xm + kGolden * (xb - xm) : xm - kGolden * (xm - xa);
}

// Minimises |f| from the local minimum m. Stops early when a change of sign
// or an exact zero appears (the queue then takes over); otherwise marks the
// final minimum as a touching root when |f| there is small enough. Returns
// the sample where it ended, kNone when the search has to stop.
int32_t MinimiseFrom(int32_t m) {
    samples[m].flags |= kProbed;
    const double scale = LocalScale(m);
    const double sign = Negative(F(m)) ? -1.0 : 1.0;
    double reference = std::fabs(F(m));
    int32_t stall = 0;
    double widths[2] = {INFINITY, INFINITY};
    for (int32_t step = 0; step < kProbeLimit; ++step) {
        const int32_t a = Prev(m), b = Next(m);
        if (!HasValue(a) || !HasValue(b)) return m;
        if (sign * F(a) <= 0.0 || sign * F(b) <= 0.0) return m;
        if (sign * F(m) <= kRoundingResidual * scale || Resolved(a, b)) break;
        if (InNoise(a) || InNoise(m) || InNoise(b)) return m;
        const double width = X(b) - X(a);
        const bool slow = width > 0.5 * widths[0];
        widths[0] = widths[1];
        widths[1] = width;
        const int32_t n = SampleAt(a, NextProbePoint(a, m, b, sign, stall > 0, slow));
        if (n == kNone) return kNone;
        if (!HasValue(n) || InNoise(n)) return m;
        samples[n].flags |= kProbed;
        if (sign * F(n) <= 0.0) return n;
        if (sign * F(n) < sign * F(m)) m = n;
        if (sign * F(m) < 0.5 * reference) {
            reference = sign * F(m);
            stall = 0;
        } else if (++stall >= kStallSteps) {
            break;
        }
    }
    if (sign * F(m) <= kTouchResidual * scale) samples[m].flags |= kTouching;
    return m;
}

// A minimisation, and then the noise where it ended: its bottom may lie in
// a band of noise around a multiple root written out as a polynomial, where
// further minimisations would find bottom after bottom and changes of sign
// without end. Once the noise is known a sample in it ends them at once.
void ProbeMinimum(int32_t m) {
    const int32_t last = MinimiseFrom(m);
    if (last != kNone) MeasureNoise(GridInterval(X(last)), last);
}

// Whether the same-sign interval l..r needs a midpoint: the parabolas through
// (prev, l, r) and (l, r, next) disagree at its middle by more than
// kCurvatureRatio times the value there, or one of them crosses zero there.
bool CurvatureSuspect(int32_t l, int32_t r) {
    const int32_t p = Prev(l), n = Next(r);
    if (!HasValue(p) || !HasValue(n)) return false;
    const double w = X(r) - X(l);
    if (!(w > search.gridStep / kSubdivisionDepth)) return false;
    const double left = ((F(r) - F(l)) / w - (F(l) - F(p)) / (X(l) - X(p))) / (X(r) - X(p));
    const double right = ((F(n) - F(r)) / (X(n) - X(r)) - (F(r) - F(l)) / w) / (X(n) - X(l));
    const double chord = 0.5 * F(l) + 0.5 * F(r);
    const double quarter = 0.25 * w * w;
    const double modelLeft = chord - left * quarter;
    const double modelRight = chord - right * quarter;
    if (!std::isfinite(modelLeft) || !std::isfinite(modelRight)) return false;
    if (Negative(modelLeft) != Negative(F(l)) || Negative(modelRight) != Negative(F(l))) return true;
    const double disagreement = std::fabs(left - right) * quarter;
    return disagreement > kCurvatureRatio * std::fabs(0.5 * modelLeft + 0.5 * modelRight);
}

// Bisects between neighbours l and r, one in noise and one not, until the
// edge of the band of noise lies in a stretch of kBandEdgeFraction of the
// band's width found so far (or of a few ulps).
void RefineBandEdge(int32_t l, int32_t r) {
    for (int32_t step = 0; step < kBracketLimit; ++step) {
        const int32_t inside = InNoise(l) ? l : r;
        const double width = X(RunEnd(inside)) - X(RunStart(inside));
        if (Resolved(l, r) || X(r) - X(l) <= kBandEdgeFraction * width) return;
        const double middle = Midpoint(X(l), X(r));
        if (!(middle > X(l) && middle < X(r))) return;
        const int32_t m = SampleAt(l, middle);
        if (m == kNone || !HasValue(m)) return;
        if (InNoise(m) == InNoise(l)) {
            l = m;
        } else {
            r = m;
        }
    }
}

// The treatment of the interval from l to its right neighbour.
void Examine(int32_t l) {
    const int32_t r = Next(l);
    if (r == kNone) return;
    if (!HasValue(l) && !HasValue(r)) return;
    if (HasValue(l) != HasValue(r)) {
        if (!Resolved(l, r)) FindDomainEdge(l, r);
        return;
    }
    // Between two samples in noise every change of sign and every minimum is
    // noise: nothing there is worth an evaluation.
    if (InNoise(l) || InNoise(r)) {
        if (InNoise(l) != InNoise(r)) RefineBandEdge(l, r);
        return;
    }
    if (F(l) == 0.0 || F(r) == 0.0) return;
    if (Negative(F(l)) != Negative(F(r))) {
        if (!Resolved(l, r)) RefineSignChange(l, r);
        return;
    }
    if (WorthProbing(l)) {
        ProbeMinimum(l);
    } else if (WorthProbing(r)) {
        ProbeMinimum(r);
    } else if (CurvatureSuspect(l, r)) {
        SampleAt(l, Midpoint(X(l), X(r)));
    }
}

// ---- Reading the roots off -------------------------------------------------

void AddRoot(double x, int32_t flag, int32_t before, int32_t after) {
    if (search.rootCount >= kRootLimit) return;
    rootX[search.rootCount] = x;
    rootFlag[search.rootCount] = flag;
    rootBefore[search.rootCount] = before;
    rootAfter[search.rootCount] = after;
    ++search.rootCount;
}

bool IsZero(int32_t n) { return HasValue(n) && F(n) == 0.0; }

// The nearest sample on the given side with a value other than 0, or kNone.
int32_t NearestNonZero(int32_t n, bool toRight) {
    int32_t k = toRight ? Next(n) : Prev(n);
    while (IsZero(k)) k = toRight ? Next(k) : Prev(k);
    return HasValue(k) ? k : kNone;
}

int32_t ZeroFlag(int32_t n) {
    const int32_t left = NearestNonZero(n, false), right = NearestNonZero(n, true);
    if (left == kNone || right == kNone) return kSignChangingRoot;
    return Negative(F(left)) == Negative(F(right)) ? kTouchingRoot : kSignChangingRoot;
}

// |f(n)| falls from the neighbour `inner` (same sign) to n, and is small.
bool FallsToZeroAt(int32_t n, int32_t inner, double residual) {
    if (!HasValue(inner) || F(inner) == 0.0 || Negative(F(inner)) != Negative(F(n))) return false;
    return std::fabs(F(n)) < std::fabs(F(inner)) && std::fabs(F(n)) <= residual * LocalScale(n);
}

bool IsBoundRoot(int32_t n) {
    if (n == search.head && X(n) == search.xlow) return FallsToZeroAt(n, Next(n), kBoundResidual);
    if (n == search.tail && X(n) == search.xhigh) return FallsToZeroAt(n, Prev(n), kBoundResidual);
    return false;
}

bool IsEdgeRoot(int32_t n) {
    const int32_t p = Prev(n), q = Next(n);
    if (p != kNone && !HasValue(p) && Resolved(p, n)) return FallsToZeroAt(n, q, kEdgeResidual);
    if (q != kNone && !HasValue(q) && Resolved(n, q)) return FallsToZeroAt(n, p, kEdgeResidual);
    return false;
}

// The touching root last added, and its sample: a second minimisation may
// end elsewhere on the same flat bottom (|x - a|^4 is below the residual
// over a stretch of about 1e-4 of a grid step).
int32_t lastTouchingRoot = kNone;
int32_t lastTouchingSample = kNone;

// Whether every sample from a to b has f of one sign and |f| below limit.
bool FlatBetween(int32_t a, int32_t b, double limit) {
    for (int32_t k = a; k != kNone; k = Next(k)) {
        if (!HasValue(k) || F(k) == 0.0 || Negative(F(k)) != Negative(F(a))) return false;
        if (std::fabs(F(k)) > limit) return false;
        if (k == b) return true;
    }
    return false;
}

// Adds the touching root at sample n, or moves the previous one here when
// both lie on one flat bottom and n is lower.
void AddTouchingRoot(int32_t n) {
    const bool sameBottom = lastTouchingRoot == search.rootCount - 1 && lastTouchingSample != kNone &&
                            FlatBetween(lastTouchingSample, n, kTouchResidual * LocalScale(n));
    if (sameBottom) {
        if (std::fabs(F(n)) < std::fabs(F(lastTouchingSample))) {
            rootX[lastTouchingRoot] = X(n);
            rootBefore[lastTouchingRoot] = rootAfter[lastTouchingRoot] = n;
            lastTouchingSample = n;
        }
        return;
    }
    AddRoot(X(n), kTouchingRoot, n, n);
    lastTouchingRoot = search.rootCount - 1;
    lastTouchingSample = n;
}

// The last sample of the band of noise that starts at n: a run of samples
// in noise wider than a few ulps; kNone when n starts none.
int32_t BandFrom(int32_t n) {
    if (!InNoise(n) || InNoise(Prev(n))) return kNone;
    const int32_t last = RunEnd(n);
    return Resolved(n, last) ? kNone : last;
}

// Whether f at n lies above the noise level of a band measured nearby: a
// minimum of |f| there is then a near miss (or the bottom between two close
// roots), however small it is beside the scale.
bool AboveKnownNoise(int32_t n) {
    const double level = NoiseLevelAt(X(n));
    return level > 0.0 && std::fabs(F(n)) > level;
}

// A band changes sign when f has opposite signs just outside it; one seen
// from one side only (a bound, no value) counts as changing sign.
int32_t BandFlag(int32_t first, int32_t last) {
    const int32_t before = Prev(first), after = Next(last);
    if (!HasValue(before) || !HasValue(after)) return kSignChangingRoot;
    return Negative(F(before)) == Negative(F(after)) ? kTouchingRoot : kSignChangingRoot;
}

void CollectRoots() {
    search.rootCount = 0;
    lastTouchingRoot = kNone;
    lastTouchingSample = kNone;
    for (int32_t n = search.head; n != kNone; n = Next(n)) {
        if (!HasValue(n)) continue;
        const int32_t bandEnd = BandFrom(n);
        if (bandEnd != kNone) {
            AddRoot(Midpoint(X(n), X(bandEnd)), BandFlag(n, bandEnd), Prev(n), Next(bandEnd));
            n = bandEnd;  // its changes of sign and the one at its far edge are noise
            continue;
        }
        if (F(n) == 0.0) {
            if (!(IsZero(Prev(n)) && IsZero(Next(n))))
                AddRoot(X(n), ZeroFlag(n), NearestNonZero(n, false), NearestNonZero(n, true));
        } else if ((samples[n].flags & kTouching) != 0 && !AboveKnownNoise(n)) {
            AddTouchingRoot(n);
        } else if (IsBoundRoot(n) || IsEdgeRoot(n)) {
            AddRoot(X(n), kSignChangingRoot, kNone, kNone);
        }
        const int32_t r = Next(n);
        if (!HasValue(r) || F(n) == 0.0 || F(r) == 0.0 || BandFrom(r) != kNone) continue;
        if (Negative(F(n)) == Negative(F(r)) || !Resolved(n, r)) continue;
        const int32_t best = std::fabs(F(n)) <= std::fabs(F(r)) ? n : r;
        if (std::fabs(F(best)) <= kSignChangeResidual * LocalScale(best))
            AddRoot(X(best), kSignChangingRoot, n, r);
    }
}

// Whether f has one sign just left of root i and just right of root j, or
// opposite signs; false for both when a side is not known.
bool SameSidesKnown(int32_t i, int32_t j, bool *same) {
    const int32_t before = rootBefore[i], after = rootAfter[j];
    if (!HasValue(before) || !HasValue(after) || F(before) == 0.0 || F(after) == 0.0) return false;
    *same = Negative(F(before)) == Negative(F(after));
    return true;
}

// The flag of the cluster of roots i..j: from the signs of f on its two
// sides, or when a side is not known from the count of its sign changes.
int32_t ClusterFlag(int32_t i, int32_t j, int32_t changes) {
    bool same = false;
    if (SameSidesKnown(i, j, &same)) return same ? kTouchingRoot : kSignChangingRoot;
    return changes % 2 == 1 ? kSignChangingRoot : kTouchingRoot;
}

bool InOneCluster(int32_t i, int32_t j) {
    const double width =
        kClusterWidth * std::fmax(std::fabs(rootX[i]), std::fabs(rootX[j])) + search.absoluteTolerance;
    return rootX[j] - rootX[i] <= width;
}

// Merges runs of roots closer than kClusterWidth (relative) into one, in the
// middle of the run.
// The point reported for the roots i..j of one cluster: their middle when
// the formula has a value there, else the member nearest to the middle (a
// sampled point with a value). The middle of roots at domain edges may
// fall where the formula has none; without budget left it is not asked.
double ClusterPoint(int32_t i, int32_t j) {
    const double middle = Midpoint(rootX[i], rootX[j]);
    if (search.evaluations < kAllRootsBudget) {
        double value = 0.0;
        ++search.evaluations;
        const int32_t code = search.evaluate(search.context, middle, &value);
        if (code == 0 && std::isfinite(value)) return middle;
    }
    int32_t nearest = i;
    for (int32_t m = i + 1; m <= j; ++m)
        if (std::fabs(rootX[m] - middle) < std::fabs(rootX[nearest] - middle)) nearest = m;
    return rootX[nearest];
}

void MergeClusters() {
    int32_t kept = 0;
    for (int32_t i = 0; i < search.rootCount;) {
        int32_t j = i;
        int32_t changes = rootFlag[i] == kSignChangingRoot ? 1 : 0;
        while (j + 1 < search.rootCount && InOneCluster(j, j + 1)) {
            ++j;
            if (rootFlag[j] == kSignChangingRoot) ++changes;
        }
        rootX[kept] = (i == j) ? rootX[i] : ClusterPoint(i, j);
        rootFlag[kept] = (i == j) ? rootFlag[i] : ClusterFlag(i, j, changes);
        rootBefore[kept] = rootBefore[i];
        rootAfter[kept] = rootAfter[j];
        ++kept;
        i = j + 1;
    }
    search.rootCount = kept;
}

// Grid points where f is exactly 0 may lie in a band of noise (rounding
// makes whole stretches 0 around a multiple root); the queue must know
// before it treats their intervals.
void MeasureNoiseAtGridZeros() {
    for (int32_t n = search.head; n != kNone && !Stopped(); n = Next(n))
        if (IsExactZero(n)) MeasureNoise(GridInterval(X(n)), n);
}

void StartSearch(AllRootsEvaluator evaluate, void *context, double xlow, double xhigh) {
    search = SearchRecord{};
    search.evaluate = evaluate;
    search.context = context;
    search.xlow = xlow;
    search.xhigh = xhigh;
    search.head = search.tail = kNone;
    for (int32_t &spent : intervalEvaluations) spent = 0;
    for (double &level : noiseLevel) level = 0.0;
    for (double &at : noiseMeasuredAt) at = INFINITY;
    for (double &rejected : noiseRejected) rejected = 0.0;
    for (int32_t &attempts : noiseAttempts) attempts = 0;
    double step = (xhigh - xlow) / kAllRootsGridIntervals;
    if (!std::isfinite(step)) step = xhigh / kAllRootsGridIntervals - xlow / kAllRootsGridIntervals;
    search.gridStep = step;
    search.absoluteTolerance =
        std::fmax(1e-3 * kEpsilon * std::fmax(std::fabs(xlow), std::fabs(xhigh)), 4.0 * DBL_MIN);
}

}  // namespace

AllRootsOutcome FindAllRoots(AllRootsEvaluator evaluate, void *context, double xlow,
                             double xhigh, int32_t capacity, double *roots,
                             int32_t *multiplicity) {
    StartSearch(evaluate, context, xlow, xhigh);
    SampleGrid();
    search.gridDone = true;
    MeasureNoiseAtGridZeros();
    while (search.queueSize > 0 && !Stopped()) {
        const int32_t n = queue[search.queueFirst];
        search.queueFirst = (search.queueFirst + 1) % kSampleLimit;
        --search.queueSize;
        samples[n].flags &= static_cast<uint8_t>(~kQueued);
        Examine(n);
    }
    AllRootsOutcome outcome;
    outcome.budgetSpent = search.budgetSpent;
    outcome.intervalBudgetSpent = search.intervalBudgetSpent;
    if (search.fatalCode != 0) {
        outcome.evaluations = search.evaluations;
        outcome.code = search.fatalCode;
        return outcome;
    }
    CollectRoots();
    MergeClusters();
    outcome.evaluations = search.evaluations;
    outcome.rootCount = search.rootCount;
    for (int32_t i = 0; i < search.rootCount && i < capacity; ++i) {
        roots[i] = rootX[i];
        if (multiplicity != nullptr) multiplicity[i] = rootFlag[i];
    }
    return outcome;
}

}  // namespace ostrel::roots
