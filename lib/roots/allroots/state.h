// The whole state of one all-roots search, in one struct that every stage
// of the search takes by reference: the search under way, its samples, the
// queue of intervals still to treat, what it learned of each grid interval
// and the roots it read off. Nothing of the search lives anywhere else, so
// a caller that owns a state of its own may run a search at any time, also
// from inside another search's evaluation, and the search allocates
// nothing. The tables are sized by the evaluation budget (about 4 MB in
// all): give a state static storage or allocate it, never put it on a
// thread's stack.
#pragma once

#include <cmath>
#include <cstdint>

namespace ostrel::roots {

// Evaluations one search may make, whatever the formula and the bounds.
constexpr int32_t kAllRootsBudget = 50000;

// Intervals of the first, uniform grid (kAllRootsGridIntervals + 1 points).
constexpr int32_t kAllRootsGridIntervals = 1024;

// Evaluations inside one grid interval beyond its grid points: at first
// kIntervalBudget, and kIntervalBudgetPerRoot more for every change of
// sign resolved in it, so that a grid interval where hundreds of roots
// crowd (x sin(1/x) near 0.001) gets the work they need, up to
// kIntervalBudgetMost. Only a formula that changes sign endlessly there
// (sin(1/x) near 0) spends that; it then gets the roots confirmed so far.
// (The rounding noise around a multiple root written out as a polynomial
// is recognised and costs far less.)
constexpr int32_t kIntervalBudget = 1000;
constexpr int32_t kIntervalBudgetPerRoot = 32;
constexpr int32_t kIntervalBudgetMost = 16 * kIntervalBudget;

// Evaluates f at x. Returns 0 and writes *value when f has a value there, a
// warning code when it has none, a fatal code (OSTREL_IS_FATAL) when the
// formula is wrong (the search then ends at once with that code).
using AllRootsEvaluator = int32_t (*)(void *context, double x, double *value);

namespace allroots {

// "No sample": the end of the list, a neighbour that does not exist.
constexpr int32_t kNone = -1;

// One sample per evaluation; the roots come from samples and from pairs of
// neighbouring samples, so twice as many roots as samples can never occur.
constexpr int32_t kSampleLimit = kAllRootsBudget;
constexpr int32_t kRootLimit = 2 * kAllRootsBudget;

// Flags of a sample.
constexpr uint8_t kHasValue = 1;
constexpr uint8_t kProbed = 2;    // a minimisation started here or filed this sample
constexpr uint8_t kQueued = 4;    // the interval to the right is in the queue
constexpr uint8_t kTouching = 8;  // a minimisation confirmed a touching root here
constexpr uint8_t kPoleSides = 16;  // beside a pole whose sides were sampled

// One evaluation of f, in a list kept in ascending x by prev and next.
struct Sample {
    double x;
    double f;  // 0 when the sample has no value
    int32_t prev;
    int32_t next;
    uint8_t flags;
};

// What the search learned of one interval of the first grid.
struct GridIntervalRecord {
    // Evaluations spent inside it after the grid, and the changes of sign
    // resolved in it, which raise its budget (IntervalBudget).
    int32_t evaluations = 0;
    int32_t signChanges = 0;
    // The rounding noise measured in it; 0 when it was not measured or the
    // measurement found f there larger than its noise. Then the level the
    // last measurement found and rejected, the |f| where it was made, and
    // the count of measurements.
    double noiseLevel = 0.0;
    double noiseRejected = 0.0;
    double noiseMeasuredAt = INFINITY;
    int32_t noiseAttempts = 0;
};

// A root read off the samples, with the samples whose signs are those of f
// just left and just right of it (kNone when not known): they decide
// whether a merged cluster changes sign.
struct FoundRoot {
    double x;
    int32_t flag;
    int32_t before;
    int32_t after;
};

// The scalars of the search under way; every search starts from a fresh
// one.
struct SearchRecord {
    // What the search was asked.
    AllRootsEvaluator evaluate = nullptr;
    void *context = nullptr;
    double xlow = 0.0;
    double xhigh = 0.0;
    // The spacing of the first grid, and the absolute floor of "a few ulps".
    double gridStep = 0.0;
    double absoluteTolerance = 0.0;
    // What it spent, and why it stopped.
    int32_t evaluations = 0;
    int32_t fatalCode = 0;
    bool budgetSpent = false;
    bool intervalBudgetSpent = false;
    bool gridDone = false;
    // Whether any grid interval has a noise level: until one has, no
    // sample is in noise and the search need not look.
    bool noiseFound = false;
    // The sample list: its length, its first and last sample in x, and the
    // largest |f| of all its samples.
    int32_t sampleCount = 0;
    int32_t head = kNone;
    int32_t tail = kNone;
    double largestMagnitude = 0.0;
    // The queue of intervals to treat: a ring in AllRootsState::queue.
    int32_t queueFirst = 0;
    int32_t queueSize = 0;
    // The roots read off, and the touching root last added with its sample
    // (a second minimisation may end elsewhere on the same flat bottom).
    int32_t rootCount = 0;
    int32_t lastTouchingRoot = kNone;
    int32_t lastTouchingSample = kNone;
};

}  // namespace allroots

struct AllRootsState {
    allroots::SearchRecord search;
    allroots::Sample samples[allroots::kSampleLimit];
    // The intervals to treat, named by their left sample; each sample is in
    // it at most once at a time, so it never holds more than kSampleLimit.
    int32_t queue[allroots::kSampleLimit];
    allroots::GridIntervalRecord gridIntervals[kAllRootsGridIntervals];
    allroots::FoundRoot roots[allroots::kRootLimit];
};

}  // namespace ostrel::roots
