// Adaptive sampling of the plotted function.
//
// A first, uniform row of samples (two per pixel, each moved by up to a
// quarter of its spacing so that a period of the function cannot hide in
// the spacing) gives the bulk of the values. Rounds of refinement then
// halve every interval next to a sample that lies more than a third of a
// pixel off the line through its neighbours (unless the three lie off the
// plot on one side), and every interval between a sample with a value and
// one without, down to 1/64 of a pixel. What the refinement leaves as a leap
// of the curve is bisected toward the leap: a steep stretch shrinks below
// two pixels in a few steps, a jump keeps its height and a pole grows, down
// to a few units in the last place. A local maximum of |f| far off the plot
// is searched for its top: a pole when |f| grows without bound there. A
// stretch without a value that shrinks to a point is a pole (|f| shrinking
// with the distance from it), a jump, or a hole.
//
// The uniform row and each round's midpoints are evaluated many points a
// call through the formula compiled once, when the caller gives the entries
// for it; the bisections go one point at a time through Num_Form_Calc. Without those entries
// every evaluation goes through the caller's Num_Form_Calc. Either way code
// 0 with a number is a value, a warning is "no value", a fatal code ends
// the sampling with what it has.
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zerkon::plot {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr double kBendPixels = 1.0 / 3.0;     // a sample this far off its neighbours' line is a bend
constexpr int kEdgeSubdivision = 64;          // edges of a stretch without a value: 1/64 pixel
constexpr int kRefinementRounds = 40;
constexpr double kLeapPixels = 8.0;           // a leap of the curve worth a closer look
constexpr double kVisibleLeapPixels = 2.0;    // a leap still this high is a break
constexpr int kBreakSteps = 80;               // bisections toward a break
constexpr int kTopSteps = 90;                 // golden-section steps toward a pole's top
constexpr int kBreakCandidateMax = 2000;
constexpr double kPoleGrowth = 100.0;         // |f| grew this much toward the break: a pole
constexpr int kPollInterval = 256;
constexpr double kGoldenSection = 0.6180339887498949;

// The share of the values that the suggested range leaves out at each end
// when they spread far beyond the rest (the spikes of poles).
constexpr double kTailShare = 0.05;

// Pixels of the plot for the data coordinates.
struct Frame {
    double xlow, xhigh, ylow, yhigh;
    int width, height;

    double Px(double x) const { return (x - xlow) / (xhigh - xlow) * width; }
    // Far-away values are held a million pixels off, where lines still
    // have their direction.
    double Py(double y) const {
        const double py = (yhigh - y) / (yhigh - ylow) * height;
        return std::clamp(py, -1e6, 1e6);
    }
    bool Above(double y) const { return Py(y) < 0.0; }
    bool Below(double y) const { return Py(y) > height; }
    double YSpan() const { return yhigh - ylow; }
};

double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

// The formula compiled once for the sampling, when the caller gave the
// entries for it; released on every path out of the sampling.
class CompiledFormula {
public:
    CompiledFormula(const LibraryEntries &entries, const std::string &formula) : release_(entries.release) {
        if (entries.compile == nullptr || entries.release == nullptr || entries.evaluateArray == nullptr) return;
        ostrel_error error{};
        handle_ = entries.compile(formula.c_str(), OSTREL_TEXT_CP932, &error);
    }
    ~CompiledFormula() {
        if (handle_ != nullptr) release_(handle_);
    }
    CompiledFormula(const CompiledFormula &) = delete;
    CompiledFormula &operator=(const CompiledFormula &) = delete;

    // Null when the points go through calculate: no entries, or a formula
    // that does not compile (calculate then gives its fatal code).
    const ostrel_formula *Handle() const { return handle_; }

private:
    decltype(&ostrel_free) release_;
    ostrel_formula *handle_ = nullptr;
};

class Sampler {
public:
    Sampler(const LibraryEntries &entries, const Problem &problem, const ProgressPoll &poll)
        : entries_(entries), problem_(problem), poll_(poll), compiled_(entries, problem.formula) {}

    // Evaluates f at x. False when the sampling must end: a fatal code or
    // the host's poll.
    bool Evaluate(double x, Sample &sample) {
        sample = {x, 0.0, false};
        one_.clear();
        EvaluateAll(&x, 1, one_);
        if (one_.empty()) return false;
        sample = one_.front();
        return true;
    }

    // Evaluates f at xs[0..count) in order and appends their samples to
    // `out`, until the sampling ends: a fatal code (its point and those after
    // it get no sample), the budget, or the host's poll (after the point
    // at which it was asked). The points go to the library in blocks that
    // end where the poll is due, so the poll and the budget meet the same
    // counts of evaluations as one point at a time would.
    void EvaluateAll(const double *xs, size_t count, std::vector<Sample> &out) {
        size_t done = 0;
        while (done < count && !ended_) {
            if (curve_.evaluations >= kSamplingBudget) {
                ended_ = true;
                return;
            }
            const int untilPoll = kPollInterval - curve_.evaluations % kPollInterval;
            const int untilBudget = kSamplingBudget - curve_.evaluations;
            const int block =
                static_cast<int>(std::min(count - done, static_cast<size_t>(std::min(untilPoll, untilBudget))));
            const int computed = Compute(xs + done, block);
            for (int i = 0; i < computed; ++i) {
                ++curve_.evaluations;
                if (OSTREL_IS_FATAL(codes_[i])) {
                    curve_.code = codes_[i];
                    ended_ = true;
                    return;
                }
                const bool hasValue = codes_[i] == 0 && !std::isnan(values_[i]);
                out.push_back({xs[done + i], hasValue ? values_[i] : 0.0, hasValue});
            }
            done += static_cast<size_t>(block);
            if (poll_ && curve_.evaluations % kPollInterval == 0 &&
                poll_(static_cast<double>(curve_.evaluations) / kSamplingBudget)) {
                curve_.stopped = true;
                ended_ = true;
            }
        }
    }

    void EvaluateAll(const std::vector<double> &xs, std::vector<Sample> &out) {
        EvaluateAll(xs.data(), xs.size(), out);
    }

    bool Ended() const { return ended_; }
    Curve &Result() { return curve_; }

private:
    // Fills values_ and codes_ for the block of points (at most
    // kPollInterval); returns how many were computed: all, or through the
    // first fatal code. A lone point goes through calculate: an array call
    // of one point costs several times more, for the same answer.
    int Compute(const double *xs, int count) {
        if (compiled_.Handle() != nullptr && count > 1) {
            entries_.evaluateArray(compiled_.Handle(), count, xs, nullptr, nullptr, problem_.y, problem_.z, values_,
                                   codes_);
            for (int i = 0; i < count; ++i) {
                if (!OSTREL_IS_FATAL(codes_[i])) continue;
                // The classic entry tells the user of the fatal code as
                // the one-point sampling always has.
                codes_[i] = entries_.calculate(problem_.formula.c_str(), xs[i], problem_.y, problem_.z, &values_[i]);
                return i + 1;
            }
            return count;
        }
        for (int i = 0; i < count; ++i) {
            values_[i] = 0.0;
            codes_[i] = entries_.calculate(problem_.formula.c_str(), xs[i], problem_.y, problem_.z, &values_[i]);
            if (OSTREL_IS_FATAL(codes_[i])) return i + 1;
        }
        return count;
    }

    const LibraryEntries &entries_;
    const Problem &problem_;
    const ProgressPoll &poll_;
    const CompiledFormula compiled_;
    double values_[kPollInterval] = {};
    std::int32_t codes_[kPollInterval] = {};
    std::vector<Sample> one_;
    Curve curve_;
    bool ended_ = false;
};

// ---- The bulk of the values ------------------------------------------------------

// The range of the values without the spikes of poles: the middle 90 % of
// the values, widened by half its width at each end, but never past the
// extreme values; 0 included, and never empty.
void SuggestYRange(const std::vector<Sample> &samples, double &low, double &high) {
    std::vector<double> values;
    for (const Sample &s : samples)
        if (s.hasValue && std::isfinite(s.y)) values.push_back(s.y);
    if (values.empty()) {
        low = high = kNaN;
        return;
    }
    std::sort(values.begin(), values.end());
    const size_t last = values.size() - 1;
    const double lowTail = values[static_cast<size_t>(kTailShare * last)];
    const double highTail = values[last - static_cast<size_t>(kTailShare * last)];
    const double spread = highTail - lowTail;
    low = std::min(std::max(values.front(), lowTail - spread / 2), 0.0);
    high = std::max(std::min(values.back(), highTail + spread / 2), 0.0);
    if (!(high > low)) {
        const double pad = std::max(std::fabs(high), 1.0);
        low -= pad;
        high += pad;
    }
}

// ---- Rows of samples --------------------------------------------------------------

std::vector<Sample> Merge(const std::vector<Sample> &a, std::vector<Sample> b) {
    std::sort(b.begin(), b.end(), [](const Sample &l, const Sample &r) { return l.x < r.x; });
    std::vector<Sample> merged;
    merged.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged),
               [](const Sample &l, const Sample &r) { return l.x < r.x; });
    // A point evaluated twice is kept once.
    merged.erase(std::unique(merged.begin(), merged.end(), [](const Sample &l, const Sample &r) { return l.x == r.x; }),
                 merged.end());
    return merged;
}

void UniformRow(Sampler &sampler, double low, double high, int intervals, std::vector<Sample> &row) {
    const double h = (high - low) / intervals;
    std::vector<double> xs;
    xs.reserve(static_cast<size_t>(intervals) + 1);
    for (int i = 0; i <= intervals; ++i) {
        double x = low + i * h;
        if (i == intervals) x = high;
        else if (i > 0) x += 0.5 * h * (std::fmod(i * kGoldenSection, 1.0) - 0.5);
        xs.push_back(x);
    }
    sampler.EvaluateAll(xs, row);
}

// How far (pixels) the middle sample lies off the line through the outer two.
double Bend(const Frame &frame, const Sample &a, const Sample &b, const Sample &c) {
    const double ax = frame.Px(a.x), ay = frame.Py(a.y);
    const double bx = frame.Px(b.x), by = frame.Py(b.y);
    const double cx = frame.Px(c.x), cy = frame.Py(c.y);
    const double dx = cx - ax, dy = cy - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0.0) return std::hypot(bx - ax, by - ay);
    return std::fabs(dx * (by - ay) - dy * (bx - ax)) / length;
}

// How far (pixels) the middle sample lies above or below the outer two
// when it is higher or lower than both: the tip of a narrow spike, whose
// neighbours' line is steep, still needs its top.
double TipHeight(const Frame &frame, const Sample &a, const Sample &b, const Sample &c) {
    const bool top = b.y > a.y && b.y > c.y;
    const bool bottom = b.y < a.y && b.y < c.y;
    if (!top && !bottom) return 0.0;
    const double line = a.y + (c.y - a.y) * ((b.x - a.x) / (c.x - a.x));
    return std::fabs(frame.Py(b.y) - frame.Py(line));
}

bool OffPlotOnOneSide(const Frame &frame, const Sample &a, const Sample &b, const Sample &c) {
    return (frame.Above(a.y) && frame.Above(b.y) && frame.Above(c.y)) ||
           (frame.Below(a.y) && frame.Below(b.y) && frame.Below(c.y));
}

// Which intervals (i, i + 1) to halve in a round of refinement.
std::vector<bool> IntervalsToHalve(const Frame &frame, const std::vector<Sample> &row, double minWidth,
                                   bool edgesOnly) {
    const size_t n = row.size();
    std::vector<bool> halve(n > 0 ? n - 1 : 0, false);
    for (size_t i = 0; i + 1 < n; ++i)
        if (row[i].hasValue != row[i + 1].hasValue && row[i + 1].x - row[i].x > minWidth) halve[i] = true;
    if (edgesOnly) return halve;
    for (size_t i = 1; i + 1 < n; ++i) {
        const Sample &a = row[i - 1], &b = row[i], &c = row[i + 1];
        if (!a.hasValue || !b.hasValue || !c.hasValue) continue;
        if (OffPlotOnOneSide(frame, a, b, c)) continue;
        if (Bend(frame, a, b, c) <= kBendPixels && TipHeight(frame, a, b, c) <= kBendPixels) continue;
        if (b.x - a.x > minWidth) halve[i - 1] = true;
        if (c.x - b.x > minWidth) halve[i] = true;
    }
    return halve;
}

void Refine(Sampler &sampler, const Frame &frame, std::vector<Sample> &row, double minWidth, bool edgesOnly) {
    for (int round = 0; round < kRefinementRounds && !sampler.Ended(); ++round) {
        const std::vector<bool> halve = IntervalsToHalve(frame, row, minWidth, edgesOnly);
        std::vector<double> middles;
        for (size_t i = 0; i < halve.size(); ++i)
            if (halve[i]) middles.push_back(row[i].x + (row[i + 1].x - row[i].x) / 2);
        std::vector<Sample> added;
        sampler.EvaluateAll(middles, added);
        if (added.empty()) return;
        row = Merge(row, std::move(added));
    }
}

// ---- Breaks ---------------------------------------------------------------------------

double Leap(const Frame &frame, const Sample &a, const Sample &b) { return std::fabs(frame.Py(b.y) - frame.Py(a.y)); }

// Bisects toward the leap between a and b. Returns whether a break is
// there, with its kind; every evaluated sample goes to `added`. A point
// without a value ends the bisection: the stretch it starts tells the rest.
bool BisectLeap(Sampler &sampler, const Frame &frame, Sample a, Sample b, std::vector<Sample> &added, Break &found) {
    const double startSize = std::max(std::fabs(a.y), std::fabs(b.y));
    for (int step = 0; step < kBreakSteps; ++step) {
        if (Leap(frame, a, b) <= kVisibleLeapPixels) return false;
        const double middle = a.x + (b.x - a.x) / 2;
        if (middle <= a.x || middle >= b.x) break;
        Sample m;
        if (!sampler.Evaluate(middle, m)) return false;
        added.push_back(m);
        if (!m.hasValue) return false;
        if (std::fabs(m.y - a.y) >= std::fabs(b.y - m.y)) b = m;
        else a = m;
    }
    if (Leap(frame, a, b) <= kVisibleLeapPixels) return false;
    const double endSize = std::max(std::fabs(a.y), std::fabs(b.y));
    const bool pole = !std::isfinite(endSize) || endSize >= kPoleGrowth * startSize;
    found = {a.x + (b.x - a.x) / 2, pole ? BreakKind::Pole : BreakKind::Jump, a.x};
    return true;
}

// Golden-section search for the top of |f| between a and c around b. A pole
// when |f| grows by kPoleGrowth or meets a point without a value.
bool SearchPoleTop(Sampler &sampler, Sample a, Sample b, Sample c, std::vector<Sample> &added, Break &found) {
    const double startSize = std::fabs(b.y);
    double low = a.x, high = c.x;
    Sample best = b;
    for (int step = 0; step < kTopSteps && high - low > 4 * Ulp(best.x); ++step) {
        // Probe the wider side of the best point.
        const double x = (best.x - low > high - best.x) ? best.x - (1 - kGoldenSection) * (best.x - low)
                                                        : best.x + (1 - kGoldenSection) * (high - best.x);
        Sample s;
        if (!sampler.Evaluate(x, s)) return false;
        added.push_back(s);
        if (!s.hasValue) {
            found = {x, BreakKind::Pole, kNaN};
            return true;
        }
        if (std::fabs(s.y) > std::fabs(best.y)) {
            (x < best.x ? high : low) = best.x;
            best = s;
        } else {
            (x < best.x ? low : high) = x;
        }
    }
    if (!(std::fabs(best.y) >= kPoleGrowth * startSize)) return false;
    found = {best.x, BreakKind::Pole, kNaN};
    return true;
}

bool LocalTopFarOff(const Frame &frame, const Sample &a, const Sample &b, const Sample &c) {
    if (!a.hasValue || !b.hasValue || !c.hasValue) return false;
    if (!(std::fabs(b.y) >= std::fabs(a.y) && std::fabs(b.y) >= std::fabs(c.y))) return false;
    // Farther off the plot than the plot is high.
    return std::fabs(b.y) > std::max(std::fabs(frame.ylow), std::fabs(frame.yhigh)) + frame.YSpan();
}

void FindBreaks(Sampler &sampler, const Frame &frame, std::vector<Sample> &row, std::vector<Break> &breaks) {
    std::vector<Sample> added;
    int candidates = 0;
    for (size_t i = 0; i + 1 < row.size() && candidates < kBreakCandidateMax && !sampler.Ended(); ++i) {
        const Sample &a = row[i], &b = row[i + 1];
        if (!a.hasValue || !b.hasValue) continue;
        Break found{};
        if (Leap(frame, a, b) > kLeapPixels) {
            ++candidates;
            if (BisectLeap(sampler, frame, a, b, added, found)) breaks.push_back(found);
        }
        // Both sides of a pole far off the plot on one side look alike in
        // pixels: its top is searched in values.
        if (i > 0 && LocalTopFarOff(frame, row[i - 1], a, b)) {
            ++candidates;
            if (SearchPoleTop(sampler, row[i - 1], a, b, added, found)) breaks.push_back(found);
        }
    }
    row = Merge(row, std::move(added));
}

// A pole found both as a leap and as a top is one break: the one that cuts
// the curve stays.
void MergeBreaks(std::vector<Break> &breaks, double minWidth) {
    std::sort(breaks.begin(), breaks.end(), [](const Break &l, const Break &r) { return l.x < r.x; });
    std::vector<Break> merged;
    for (const Break &b : breaks) {
        if (!merged.empty() && b.x - merged.back().x <= minWidth && b.kind == merged.back().kind) {
            if (std::isnan(merged.back().cutAfter)) merged.back() = b;
            continue;
        }
        merged.push_back(b);
    }
    breaks = std::move(merged);
}

// ---- Stretches without a value ----------------------------------------------------

// A stretch that has shrunk to a point between the samples a and c: a pole
// when |f| shrinks with the distance from it, a jump when the curve leaps
// across it, else a hole.
BreakKind ClassifyPoint(Sampler &sampler, const Frame &frame, const Sample &a, const Sample &c, double low,
                        double high) {
    const double reach = 16 * (c.x - a.x);
    auto shrinksAway = [&](const Sample &near, double farX) {
        if (farX < low || farX > high) return false;
        Sample far;
        if (!sampler.Evaluate(farX, far) || !far.hasValue) return false;
        return std::fabs(near.y) >= 4 * std::fabs(far.y) && std::fabs(near.y) > frame.YSpan() / 100;
    };
    if (shrinksAway(a, a.x - reach) || shrinksAway(c, c.x + reach)) return BreakKind::Pole;
    return Leap(frame, a, c) > kVisibleLeapPixels ? BreakKind::Jump : BreakKind::Hole;
}

void CollectStretches(Sampler &sampler, const Frame &frame, const std::vector<Sample> &row, double minWidth,
                      Curve &curve) {
    const size_t n = row.size();
    for (size_t i = 0; i < n; ++i) {
        if (row[i].hasValue) continue;
        size_t end = i;
        while (end + 1 < n && !row[end + 1].hasValue) ++end;
        const bool valueLeft = i > 0, valueRight = end + 1 < n;
        const double low = valueLeft ? row[i - 1].x : curve.xlow;
        const double high = valueRight ? row[end + 1].x : curve.xhigh;
        if (valueLeft && valueRight && high - low <= 4 * minWidth) {
            const BreakKind kind = ClassifyPoint(sampler, frame, row[i - 1], row[end + 1], curve.xlow, curve.xhigh);
            curve.breaks.push_back({row[i].x, kind, kNaN});
        } else {
            curve.noValue.push_back({low, high});
        }
        i = end;
    }
}

}  // namespace

Curve SampleCurve(const LibraryEntries &entries, const Problem &problem, double xlow, double xhigh, double ylow,
                  double yhigh, int width, int height, const ProgressPoll &poll) {
    Sampler sampler(entries, problem, poll);
    Curve &curve = sampler.Result();
    curve.xlow = std::max(xlow, problem.xlow);
    curve.xhigh = std::min(xhigh, problem.xhigh);
    curve.suggestedYLow = curve.suggestedYHigh = kNaN;
    width = std::max(width, 16);
    height = std::max(height, 16);
    if (!(curve.xlow < curve.xhigh) || !std::isfinite(curve.xlow) || !std::isfinite(curve.xhigh)) return curve;

    std::vector<Sample> row;
    UniformRow(sampler, curve.xlow, curve.xhigh, std::clamp(2 * width, 64, 4096), row);
    SuggestYRange(row, curve.suggestedYLow, curve.suggestedYHigh);
    if (std::isnan(ylow) || std::isnan(yhigh) || !(ylow < yhigh)) {
        ylow = curve.suggestedYLow;
        yhigh = curve.suggestedYHigh;
    }
    if (std::isnan(ylow)) {
        ylow = -1.0;
        yhigh = 1.0;
    }
    const Frame frame{curve.xlow, curve.xhigh, ylow, yhigh, width, height};
    const double minWidth = std::max((curve.xhigh - curve.xlow) / (width * double{kEdgeSubdivision}),
                                     8 * Ulp(std::max(std::fabs(curve.xlow), std::fabs(curve.xhigh))));

    Refine(sampler, frame, row, minWidth, false);
    FindBreaks(sampler, frame, row, curve.breaks);
    // Bisections may have met points without a value: find their edges too.
    Refine(sampler, frame, row, minWidth, true);
    CollectStretches(sampler, frame, row, minWidth, curve);
    MergeBreaks(curve.breaks, minWidth);
    curve.samples = std::move(row);
    return curve;
}

}  // namespace zerkon::plot
