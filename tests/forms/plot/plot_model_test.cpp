// The plot's model against the real library: the roots and their kinds,
// the comparison with the Brent scan, the texts of the list, the
// sampled curve with its breaks and stretches, and the view.
#include "plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace plot = zerkon::plot;
using plot::BreakKind;
using plot::RootKind;

constexpr double kPi = std::numbers::pi;
// The three entries every host gives: the sampling calls Num_Form_Calc
// point by point.
const plot::LibraryEntries kEntries{&Num_Form_Calc, &BrentAll, &Brent};
// With the entries of compiled formulas: the sampling evaluates many points
// a call.
const plot::LibraryEntries kArrayEntries{&Num_Form_Calc, &BrentAll,    &Brent,
                                         &ostrel_compile, &ostrel_free, &ostrel_eval_array};

// A plot of 800 × 400 pixels.
constexpr int kWidth = 800;
constexpr int kHeight = 400;

// Sets only the formula and the bounds; the problem's other fields keep their defaults.
plot::Problem ProblemOf(const char *formula, double xlow, double xhigh) {
    plot::Problem problem;
    problem.formula = formula;
    problem.xlow = xlow;
    problem.xhigh = xhigh;
    return problem;
}

// Samples over the whole of the problem's bounds. NAN stands where other calls give the lowest and
// highest y of a view, so no y range is imposed and the curve's suggested one can be used.
plot::Curve SampleHome(const plot::Problem &problem) {
    return plot::SampleCurve(kEntries, problem, problem.xlow, problem.xhigh, NAN, NAN, kWidth, kHeight);
}

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals another of the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- Roots -------------------------------------------------------------------------------

struct RootsRow {
    const char *name;
    const char *formula;
    double xlow, xhigh;
    std::vector<plot::Root> roots;
    double tolerance;  // relative to max(1, |root|)
};

// GoogleTest prints a parameter with this operator, so a failure shows the row's name instead of
// its bytes.
std::ostream &operator<<(std::ostream &out, const RootsRow &row) { return out << row.name; }

class PlotRoots : public testing::TestWithParam<RootsRow> {};

TEST_P(PlotRoots, EveryRootWithItsKind) {
    const RootsRow &row = GetParam();
    const plot::AllRoots all = plot::FindAllRoots(kEntries, ProblemOf(row.formula, row.xlow, row.xhigh));
    EXPECT_EQ(all.code, 0);
    // The count and the length of the list are checked apart, since the count can exceed what the
    // list holds. The length is asserted because the loop indexes both lists.
    ASSERT_EQ(all.count, static_cast<int>(row.roots.size()));
    ASSERT_EQ(all.roots.size(), row.roots.size());
    for (size_t i = 0; i < row.roots.size(); ++i) {
        // The tolerance is absolute for roots up to 1 in size and relative beyond. For 3*pi, about
        // 9.42, a tolerance of 1e-7 allows about 9.4e-7.
        EXPECT_NEAR(all.roots[i].x, row.roots[i].x, row.tolerance * std::max(1.0, std::fabs(row.roots[i].x))) << i;
        EXPECT_EQ(all.roots[i].kind, row.roots[i].kind) << i;
    }
}

const double kDegree = kPi / 180;

// The touching roots get a much wider tolerance because the curve is flat there. At a distance d
// from pi, cos(x)+1 is about d*d/2, which falls below the rounding of a double near 1 once d is
// around 1e-8, so the values cannot place the root more closely. The tangent changes sign at pi/2
// as well, but through a pole, and only pi may be listed. The square root has values on one side
// only of each of its roots.
INSTANTIATE_TEST_SUITE_P(
    Formulas, PlotRoots,
    testing::Values(
        RootsRow{"Cubic", "x^3-3*x+1", -10, 10,
                 {{2 * std::cos(160 * kDegree), RootKind::Crossing},
                  {2 * std::cos(80 * kDegree), RootKind::Crossing},
                  {2 * std::cos(40 * kDegree), RootKind::Crossing}},
                 1e-14},
        RootsRow{"CosinePlusOneTouches", "cos(x)+1", -10, 10,
                 {{-3 * kPi, RootKind::Touching}, {-kPi, RootKind::Touching}, {kPi, RootKind::Touching},
                  {3 * kPi, RootKind::Touching}},
                 1e-7},
        RootsRow{"TangentsPoleIsNoRoot", "tan(x)", 1, 4, {{kPi, RootKind::Crossing}}, 1e-14},
        RootsRow{"EdgesOfTheDomain", "sqrt(1-x*x)", -1.3, 1.7,
                 {{-1, RootKind::Crossing}, {1, RootKind::Crossing}}, 1e-12}),
    [](const testing::TestParamInfo<RootsRow> &info) { return std::string(info.param.name); });

TEST(PlotRootList, MoreRootsThanTheListHoldsIsWarning30) {
    // The roots are the multiples of pi/100. From 0 to 40 that makes 1274 of them, 0 included,
    // since 4000/pi is about 1273.2.
    const plot::AllRoots all = plot::FindAllRoots(kEntries, ProblemOf("sin(100*x)", 0, 40));
    EXPECT_EQ(all.code, plot::kMoreRootsThanListCode);
    EXPECT_GT(all.count, plot::kRootListCapacity);
    // The list is filled to its capacity and stays in ascending order, while the count above goes
    // on past it.
    ASSERT_EQ(static_cast<int>(all.roots.size()), plot::kRootListCapacity);
    for (size_t i = 1; i < all.roots.size(); ++i) EXPECT_LT(all.roots[i - 1].x, all.roots[i].x) << i;
}

// ---- The Brent scan beside them -----------------------------------------------

TEST(ScannedRoots, DifferWhenTheScanMissedMovedOrAddedARoot) {
    plot::AllRoots all;
    all.count = 2;
    all.roots = {{1.0, RootKind::Crossing}, {2.0, RootKind::Touching}};
    // Both roots are off by 0.004 and still count as the same; the 0.02 two lines below does not.
    EXPECT_FALSE(plot::ScannedRootsDiffer({1.004, 1.996}, all)) << "within the scan's step";
    EXPECT_TRUE(plot::ScannedRootsDiffer({1.0}, all)) << "one missed";
    EXPECT_TRUE(plot::ScannedRootsDiffer({1.0, 2.02}, all)) << "one moved";
    EXPECT_TRUE(plot::ScannedRootsDiffer({1.0, 2.0, 3.0}, all)) << "one added";
    EXPECT_FALSE(plot::ScannedRootsDiffer({}, plot::AllRoots{})) << "both empty";
}

TEST(ScannedRoots, TheScansRootsAreFoundAndComparedForThePicture) {
    const QSize size(kWidth, kHeight);
    // With a null pointer BuildPicture makes the Brent scan itself. Here the scan finds the same
    // three roots, so they are not shown beside the others.
    const plot::Picture cubic = plot::BuildPicture(kEntries, ProblemOf("x^3-3*x+1", -10, 10), nullptr, size);
    EXPECT_EQ(cubic.scanned.size(), 3u);
    EXPECT_FALSE(cubic.showScanned);
    // The scan stops at its tenth root of 63.
    const plot::Picture sine = plot::BuildPicture(kEntries, ProblemOf("sin(10*x)", -10, 10), nullptr, size);
    EXPECT_EQ(sine.scanned.size(), 10u);
    // The roots are the multiples of pi/10, and 100/pi is about 31.8: 31 on each side of 0, and 0
    // itself, make 63.
    EXPECT_EQ(sine.all.count, 63);
    EXPECT_TRUE(sine.showScanned);
    // Roots handed in are taken as they are.
    const std::vector<double> given = {0.5};
    const plot::Picture handed = plot::BuildPicture(kEntries, ProblemOf("x^3-3*x+1", -10, 10), &given, size);
    EXPECT_EQ(handed.scanned, given);
    EXPECT_TRUE(handed.showScanned);
}

// ---- Texts of the list -------------------------------------------------------------

TEST(RootTexts, ShortestTextReadsBackAsTheSameDouble) {
    // The values take in the smallest subnormal and the largest finite double, a third that has no
    // finite decimal form, and -0.0, whose sign only the comparison of bits can see.
    const double values[] = {0.1, 1.0 / 3, -1.8793852415718166, 2 * kPi, 5e-324, 1.7976931348623157e308,
                             -0.0, 123456789012345680.0, 1e-300};
    for (double value : values) {
        const std::string text = plot::ShortestText(value);
        EXPECT_TRUE(SameBits(std::strtod(text.c_str(), nullptr), value)) << text;
        // 24 characters hold the longest case: a sign, 17 digits, a point, and an exponent such as
        // e-308.
        EXPECT_LE(text.size(), 24u) << text;
    }
    EXPECT_EQ(plot::ShortestText(0.1), "0.1");
    EXPECT_EQ(plot::ShortestText(-2.5), "-2.5");
}

TEST(RootTexts, TheCopiedListParsesBackToTheSameDoubles) {
    const plot::AllRoots all = plot::FindAllRoots(kEntries, ProblemOf("sin(10*x)", -10, 10));
    ASSERT_EQ(all.roots.size(), 63u);
    std::istringstream lines(plot::RootListText(all));
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        // More lines than roots would index past the list, so this ends the test first. Fewer
        // lines are caught by the count after the loop.
        ASSERT_LT(i, all.roots.size());
        char *end = nullptr;
        const double value = std::strtod(line.c_str(), &end);
        EXPECT_EQ(*end, '\0') << "one number a line: " << line;
        EXPECT_TRUE(SameBits(value, all.roots[i].x)) << line;
        ++i;
    }
    EXPECT_EQ(i, all.roots.size());
}

// ---- The sampled curve -------------------------------------------------------------------

struct CurveRow {
    const char *name;
    const char *formula;
    double xlow, xhigh;
    std::vector<std::pair<double, BreakKind>> breaks;
    std::vector<std::pair<double, double>> noValue;
};

std::ostream &operator<<(std::ostream &out, const CurveRow &row) { return out << row.name; }

class PlotCurve : public testing::TestWithParam<CurveRow> {};

TEST_P(PlotCurve, BreaksAndStretchesWithoutAValue) {
    const CurveRow &row = GetParam();
    const plot::Curve curve = SampleHome(ProblemOf(row.formula, row.xlow, row.xhigh));
    EXPECT_EQ(curve.code, 0);
    EXPECT_FALSE(curve.stopped);
    // The evaluations spent on refining and on locating breaks count towards the budget too.
    EXPECT_LE(curve.evaluations, plot::kSamplingBudget);
    ASSERT_EQ(curve.breaks.size(), row.breaks.size());
    for (size_t i = 0; i < row.breaks.size(); ++i) {
        // On tan(x) from 1 to 4 a pixel is 0.00375 wide. A break must therefore be located far
        // more finely than the samples' spacing.
        EXPECT_NEAR(curve.breaks[i].x, row.breaks[i].first, 1e-9) << i;
        EXPECT_EQ(curve.breaks[i].kind, row.breaks[i].second) << i;
    }
    // Edges to 1/64 of a pixel.
    const double edge = (row.xhigh - row.xlow) / kWidth / 64;
    ASSERT_EQ(curve.noValue.size(), row.noValue.size());
    for (size_t i = 0; i < row.noValue.size(); ++i) {
        EXPECT_NEAR(curve.noValue[i].xlow, row.noValue[i].first, edge) << i;
        EXPECT_NEAR(curve.noValue[i].xhigh, row.noValue[i].second, edge) << i;
    }
    // Strictly ascending: no x may be sampled into the curve twice, not even where refinement adds
    // points between others.
    for (size_t i = 1; i < curve.samples.size(); ++i) ASSERT_LT(curve.samples[i - 1].x, curve.samples[i].x) << i;
}

// 1/x^2 is positive on both sides of its pole, so a change of sign cannot be what marks a pole.
// atan(1000*x) is the opposite case: between -0.00125 and 0.00125, one pixel, it climbs from about
// -0.9 to 0.9, more than half its whole height, yet it is continuous and must stay unbroken. The
// stretches without a value run to the very ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Formulas, PlotCurve,
    testing::Values(CurveRow{"TangentsPole", "tan(x)", 1, 4, {{kPi / 2, BreakKind::Pole}}, {}},
                    CurveRow{"PoleWithoutChangeOfSign", "1/x^2", -1, 1, {{0, BreakKind::Pole}}, {}},
                    CurveRow{"PoleWithChangeOfSign", "1/x", -1, 1, {{0, BreakKind::Pole}}, {}},
                    // int cuts the decimals off: no jump at 0.
                    CurveRow{"Jumps",
                             "int(x)",
                             -2.5,
                             2.5,
                             {{-2, BreakKind::Jump}, {-1, BreakKind::Jump}, {1, BreakKind::Jump}, {2, BreakKind::Jump}},
                             {}},
                    CurveRow{"StretchesWithoutAValue", "sqrt(1-x*x)", -1.3, 1.7, {}, {{-1.3, -1}, {1, 1.7}}},
                    CurveRow{"SteepIsNoBreak", "atan(1000*x)", -1, 1, {}, {}},
                    CurveRow{"Smooth", "x^3-3*x+1", -10, 10, {}, {}}),
    [](const testing::TestParamInfo<CurveRow> &info) { return std::string(info.param.name); });

// Drawn truly, not as chords: every top and bottom of sin(1000*x) over
// -1..1 (318 periods on 800 pixels) is reached to a third of a pixel.
TEST(PlotSampling, OscillationReachesEveryTopAndBottom) {
    const plot::Curve curve = SampleHome(ProblemOf("sin(1000*x)", -1, 1));
    // A third of a pixel in units of y. For a suggested range of 2 it would be 2/400/3, about
    // 0.0017.
    const double third = (curve.suggestedYHigh - curve.suggestedYLow) / kHeight / 3;
    // A quarter of a period, the distance from an extreme to the zeros beside it. The window of
    // this width on both sides holds one extreme only.
    const double quarter = kPi / 2 / 1000;
    int extremes = 0;
    // Steps by half a period from one extreme to the next, so tops and bottoms alternate. The
    // start is about -1.0006, just outside the range, and the next line skips it, as it does each
    // extreme whose window is cut by an end of the range.
    for (double x = -kPi / 2 / 1000 - 318 * kPi / 1000; x <= 1; x += kPi / 1000) {
        if (x - quarter < -1 || x + quarter > 1) continue;
        const bool top = std::sin(1000 * x) > 0;
        double best = top ? -2 : 2;
        for (const plot::Sample &s : curve.samples)
            if (s.hasValue && s.x > x - quarter && s.x < x + quarter) {
                best = top ? std::max(best, s.y) : std::min(best, s.y);
            }
        EXPECT_LE(1 - std::fabs(best), third) << "extreme at " << x;
        ++extremes;
    }
    // 318 extremes on each side of 0 have their whole window in the range, 636 in all. The bound
    // only makes sure that the loop really checked them.
    EXPECT_GE(extremes, 630);
}

TEST(PlotSampling, StaysWithinTheProblemsBounds) {
    const plot::Problem problem = ProblemOf("x", -10, 10);
    // The view asks for -20 to 5 and the problem allows -10 to 10, so -10 to 5 remains. The first
    // and last samples must lie exactly on these ends.
    const plot::Curve curve = plot::SampleCurve(kEntries, problem, -20, 5, -30, 30, kWidth, kHeight);
    EXPECT_EQ(curve.xlow, -10);
    EXPECT_EQ(curve.xhigh, 5);
    ASSERT_FALSE(curve.samples.empty());
    EXPECT_EQ(curve.samples.front().x, -10);
    EXPECT_EQ(curve.samples.back().x, 5);
    // A view wholly outside the bounds samples nothing.
    EXPECT_TRUE(plot::SampleCurve(kEntries, problem, 11, 12, -1, 1, kWidth, kHeight).samples.empty());
}

TEST(PlotSampling, StopsWhenTheHostSaysSo) {
    double lastDone = -1;
    const plot::Curve curve = plot::SampleCurve(kEntries, ProblemOf("sin(1000*x)", -1, 1), -1, 1, NAN, NAN, kWidth,
                                                kHeight, [&lastDone](double done) {
                                                    // The poll receives the progress made so far, and
                                                    // returning true stops the sampling. As it does so
                                                    // the first time, no more than the first 256
                                                    // evaluations are made.
                                                    lastDone = done;
                                                    return true;
                                                });
    EXPECT_TRUE(curve.stopped);
    EXPECT_GT(lastDone, 0.0);
    EXPECT_LE(curve.evaluations, 256);
}

// ---- Many points a call ------------------------------------------------------------

// Whether two curves are the same to the bit: samples, breaks, stretches,
// code, stop and count of evaluations.
void ExpectSameCurve(const plot::Curve &one, const plot::Curve &other) {
    EXPECT_EQ(one.code, other.code);
    EXPECT_EQ(one.stopped, other.stopped);
    EXPECT_EQ(one.evaluations, other.evaluations);
    ASSERT_EQ(one.samples.size(), other.samples.size());
    for (size_t i = 0; i < one.samples.size(); ++i) {
        const plot::Sample &a = one.samples[i], &b = other.samples[i];
        // The y is compared only where both samples have a value; what it holds elsewhere is not
        // part of the curve.
        ASSERT_TRUE(SameBits(a.x, b.x) && a.hasValue == b.hasValue && (!a.hasValue || SameBits(a.y, b.y)))
            << "sample " << i << " at " << a.x;
    }
    ASSERT_EQ(one.breaks.size(), other.breaks.size());
    for (size_t i = 0; i < one.breaks.size(); ++i) {
        EXPECT_TRUE(SameBits(one.breaks[i].x, other.breaks[i].x)) << "break " << i;
        EXPECT_EQ(one.breaks[i].kind, other.breaks[i].kind) << "break " << i;
        EXPECT_TRUE(SameBits(one.breaks[i].cutAfter, other.breaks[i].cutAfter)) << "break " << i;
    }
    ASSERT_EQ(one.noValue.size(), other.noValue.size());
    for (size_t i = 0; i < one.noValue.size(); ++i) {
        EXPECT_TRUE(SameBits(one.noValue[i].xlow, other.noValue[i].xlow)) << "stretch " << i;
        EXPECT_TRUE(SameBits(one.noValue[i].xhigh, other.noValue[i].xhigh)) << "stretch " << i;
    }
    EXPECT_TRUE(SameBits(one.suggestedYLow, other.suggestedYLow));
    EXPECT_TRUE(SameBits(one.suggestedYHigh, other.suggestedYHigh));
}

// A row may leave out the size and then gets the common 800 by 400.
struct SameCurveRow {
    const char *name;
    const char *formula;
    double xlow, xhigh;
    int width = kWidth, height = kHeight;
};

std::ostream &operator<<(std::ostream &out, const SameCurveRow &row) { return out << row.name; }

// The same row sampled with either set of entries. Everything else stays equal, so a difference
// between two curves can come only from the way the library is called.
plot::Curve SampleRow(const plot::LibraryEntries &entries, const SameCurveRow &row,
                      const plot::ProgressPoll &poll = {}) {
    return plot::SampleCurve(entries, ProblemOf(row.formula, row.xlow, row.xhigh), row.xlow, row.xhigh, NAN, NAN,
                             row.width, row.height, poll);
}

class PlotManyPointsACall : public testing::TestWithParam<SameCurveRow> {};

// Equality to the bit includes the count of evaluations. Sampling in arrays may therefore not
// evaluate even one point more, nor place a point differently.
TEST_P(PlotManyPointsACall, GiveTheCurveOfOnePointACall) {
    const SameCurveRow &row = GetParam();
    ExpectSameCurve(SampleRow(kEntries, row), SampleRow(kArrayEntries, row));
}

// 636 poles lie in the range, at the odd multiples of pi/2000, so that many separate bisections
// follow the rows.
const SameCurveRow kManyBreaks{"ManyPoles", "tan(1000*x)", -1, 1};
// About 6366 periods on 4000 pixels, more than one for each pixel, so refinement finds work nearly
// everywhere.
const SameCurveRow kBudget{"Budget", "sin(20000*x)", -1, 1, 4000, 2500};

// x/x has no value at the single point 0. In the sum of root and logarithm the two parts lose
// their values at different places: the logarithm up to -1.2, the root already below -1 and again
// above 1. The last formula does not compile, so both ways must report the same code with the same
// empty result.
INSTANTIATE_TEST_SUITE_P(
    Formulas, PlotManyPointsACall,
    testing::Values(SameCurveRow{"Poles", "tan(x)", -5, 5}, SameCurveRow{"PoleWithoutChangeOfSign", "1/x^2", -1, 1},
                    SameCurveRow{"Hole", "x/x", -2, 2}, SameCurveRow{"Jumps", "int(x)", -2.5, 2.5},
                    SameCurveRow{"StretchesWithoutAValue", "sqrt(1-x*x)+log(x+1.2)", -1.3, 1.7},
                    SameCurveRow{"Oscillation", "x*sin(1/x)+0.2", -1, 1}, kManyBreaks, kBudget,
                    SameCurveRow{"FatalCodeBeforeAnyPoint", "x+*2", -1, 1}),
    [](const testing::TestParamInfo<SameCurveRow> &info) { return std::string(info.param.name); });

// The poll is asked after every 256 evaluations, also when they go to the
// library 256 at a time: a stop at any of its calls ends both samplings at
// the same point, in the uniform row, the refinement or the bisections.
TEST(PlotManyPointsACall, StopAtTheSamePollAsOnePointACall) {
    // The last stop lies at evaluation 256*390 = 99840, so its formula must still be sampling by
    // then; a smaller budget or an easier formula would end before the poll could stop it.
    const struct {
        SameCurveRow row;
        int stopAt;
    } stops[] = {{kManyBreaks, 1}, {kManyBreaks, 3}, {kManyBreaks, 40}, {kManyBreaks, 120}, {kBudget, 390}};
    for (const auto &stop : stops) {
        SCOPED_TRACE(testing::Message() << stop.row.name << " at call " << stop.stopAt);
        // Builds a poll that counts its calls in the caller's variable, which must outlive the
        // sampling. It returns true at the one chosen call only, so a sampling that went on after
        // it would show in the counts below.
        auto stopAtCall = [&stop](int &calls) {
            return [&stop, &calls](double) { return ++calls == stop.stopAt; };
        };
        // Each sampling has a counter of its own, so the second starts from zero again.
        int singleCalls = 0, manyCalls = 0;
        const plot::Curve single = SampleRow(kEntries, stop.row, stopAtCall(singleCalls));
        const plot::Curve many = SampleRow(kArrayEntries, stop.row, stopAtCall(manyCalls));
        EXPECT_TRUE(many.stopped);
        // At call 40, for example, exactly 10240 evaluations have been made. An array that ran
        // past the poll would make the number larger.
        EXPECT_EQ(many.evaluations, 256 * stop.stopAt);
        EXPECT_EQ(manyCalls, stop.stopAt);
        ExpectSameCurve(single, many);
    }
}

// The rows go to the library in arrays, and every formula the sampling
// compiles is released: after a whole sampling, after a stop from the poll,
// and none is made for a formula that does not compile.
int compiledNow = 0;
// The entries are plain function pointers, which cannot carry state, so the counts are kept at
// file level. This one never falls and is not reset: the test's expected values add up from one
// sampling to the next.
int compiledEver = 0;
ostrel_formula *CountingCompile(const char *text, int32_t encoding, ostrel_error *error) {
    ostrel_formula *formula = ostrel_compile(text, encoding, error);
    // A formula that does not compile comes back null and is not counted, as there is nothing to
    // release.
    if (formula != nullptr) ++compiledNow, ++compiledEver;
    return formula;
}
void CountingFree(ostrel_formula *formula) {
    // Matches the count made on compiling: a null pointer leaves the balance alone, and any other
    // pointer takes one off. Zero after a sampling thus means that each formula was released once.
    if (formula != nullptr) --compiledNow;
    ostrel_free(formula);
}
int64_t pointsInArrays = 0;
int32_t CountingArray(const ostrel_formula *formula, int64_t count, const double *x, const double *y, const double *z,
                      double yFixed, double zFixed, double *values, int32_t *codes) {
    // Adds the points asked for, whatever codes the library then gives for them.
    pointsInArrays += count;
    return ostrel_eval_array(formula, count, x, y, z, yFixed, zFixed, values, codes);
}

TEST(PlotManyPointsACall, RowsGoInArraysAndTheCompiledFormulaIsReleasedOnEveryPath) {
    const plot::LibraryEntries counting{&Num_Form_Calc, &BrentAll, &Brent, &CountingCompile, &CountingFree,
                                        &CountingArray};
    // The plain entries give the curve to compare with and leave the counters untouched.
    const plot::Curve whole = SampleHome(ProblemOf("tan(x)", -5, 5));
    const plot::Curve counted =
        plot::SampleCurve(counting, ProblemOf("tan(x)", -5, 5), -5, 5, NAN, NAN, kWidth, kHeight);
    ExpectSameCurve(whole, counted);
    // The uniform row alone is 1601 points; the bisections go one by one.
    EXPECT_GE(pointsInArrays, 1601);
    // Stays below the evaluations because these include the bisections' single calls. It must be
    // checked here, before the next sampling adds to the points.
    EXPECT_LT(pointsInArrays, counted.evaluations);
    EXPECT_EQ(compiledEver, 1);
    EXPECT_EQ(compiledNow, 0);
    // The poll stops at its first call, which leaves the sampling by another path than the normal
    // end. The formula compiled for it must be released there as well.
    const plot::Curve stopped = plot::SampleCurve(counting, ProblemOf("tan(x)", -5, 5), -5, 5, NAN, NAN, kWidth,
                                                  kHeight, [](double) { return true; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(compiledEver, 2);
    EXPECT_EQ(compiledNow, 0);
    const plot::Curve fatal = plot::SampleCurve(counting, ProblemOf("x+*2", -1, 1), -1, 1, NAN, NAN, kWidth, kHeight);
    EXPECT_TRUE(OSTREL_IS_FATAL(fatal.code));
    // Still 2: the compilation gave no formula, and none was counted.
    EXPECT_EQ(compiledEver, 2);
    EXPECT_EQ(compiledNow, 0);
}

// ---- The view ---------------------------------------------------------------------------

TEST(PlotView, HomeShowsTheBulkOfTheValuesAndTheAxisButNotThePolesSpikes) {
    const plot::Problem tangent = ProblemOf("tan(x)", 1, 4);
    // tan(x) grows without bound towards pi/2, so a view fitted to the largest sample would
    // flatten the rest. The view must stay within 50 either way and yet hold tan(1.3), about 3.6.
    const plot::View poles = plot::HomeView(tangent, SampleHome(tangent));
    EXPECT_EQ(poles.xmin, 1);
    EXPECT_EQ(poles.xmax, 4);
    EXPECT_LT(poles.ymax, 50);
    EXPECT_GT(poles.ymin, -50);
    EXPECT_GT(poles.ymax, std::tan(1.3)) << "the bulk stays in view";

    const plot::Problem cubic = ProblemOf("x^3-3*x+1", -10, 10);
    const plot::View whole = plot::HomeView(cubic, SampleHome(cubic));
    // These are the values at the ends: -1000+30+1 = -969 and 1000-30+1 = 971. A steep but finite
    // curve is not cut as a pole is.
    EXPECT_LE(whole.ymin, -969);
    EXPECT_GE(whole.ymax, 971);

    // The values lie between 100 and 101, so 0 comes into view only because the axis is added.
    const plot::Problem above = ProblemOf("x*x+100", -1, 1);
    const plot::View axis = plot::HomeView(above, SampleHome(above));
    EXPECT_LT(axis.ymin, 0) << "the x axis is in view";
    EXPECT_GT(axis.ymax, 101);
}

TEST(PlotView, TickLabelsTellNeighboursApartAtEveryScale) {
    const QRect target(0, 0, kWidth, kHeight);
    // The second view is only 2e-12 wide around 1.532, so labels with few decimals would all read
    // alike. The third puts very large numbers on one axis and very small ones on the other.
    const plot::View views[] = {{-10, 10, -1085, 1087},
                                {1.532088886237956 - 1e-12, 1.532088886237956 + 1e-12, -1e-11, 1e-11},
                                {-3e12, 5e12, 1e-9, 3e-9},
                                {0.5, 0.50001, -0.25, 0.75}};
    for (const plot::View &view : views) {
        const plot::Layout layout = plot::ComputeLayout(target, view);
        for (const std::vector<plot::Tick> *ticks : {&layout.xTicks, &layout.yTicks}) {
            // Two ticks are the least that can show a difference, and the calls of front and back
            // below need a list that is not empty.
            ASSERT_GE(ticks->size(), 2u);
            std::set<QString> labels;
            for (size_t i = 0; i < ticks->size(); ++i) {
                labels.insert((*ticks)[i].label);
                if (i > 0) {
                    EXPECT_LT((*ticks)[i - 1].value, (*ticks)[i].value);
                }
            }
            // Equal labels fall together in the set, so a smaller set means that two ticks read
            // the same.
            EXPECT_EQ(labels.size(), ticks->size()) << (*ticks)[0].label.toStdString();
        }
        EXPECT_GE(layout.xTicks.front().value, view.xmin);
        EXPECT_LE(layout.xTicks.back().value, view.xmax);
    }
    const plot::Layout plain = plot::ComputeLayout(target, {-10, 10, -1085, 1087});
    // The highest tick within 1087 is 1000, and it is written in plain digits, without an
    // exponent.
    EXPECT_EQ(plain.yTicks.back().label, "1000");
}

TEST(PlotView, ZoomKeepsThePointUnderThePointer) {
    const plot::View view{-10, 10, -5, 5};
    // The factor 0.5 halves both spans, 20 to 10 and 10 to 5. The point 2.5 lies 12.5/20 = 0.625
    // across the view before and must lie there after, which puts the new x range at -3.75 to
    // 6.25.
    const plot::View zoomed = plot::ZoomAbout(view, 2.5, 1, 0.5);
    EXPECT_DOUBLE_EQ((2.5 - zoomed.xmin) / (zoomed.xmax - zoomed.xmin), (2.5 - view.xmin) / (view.xmax - view.xmin));
    EXPECT_DOUBLE_EQ(zoomed.xmax - zoomed.xmin, 10);
    EXPECT_DOUBLE_EQ(zoomed.ymax - zoomed.ymin, 5);
}

TEST(PlotView, ZoomStopsWhereDoublesCanNoLongerResolveOrHold) {
    plot::View in{1, 2, -1, 1};
    // Unchecked, 100 steps would shrink the span by 1e-200, far below the spacing of doubles near
    // 1.5, about 2.2e-16. The span must stop at 100 spacings or more, about 2.2e-14, where ticks
    // can still be placed.
    for (int i = 0; i < 100; ++i) in = plot::ZoomAbout(in, 1.5, 0, 0.01);
    EXPECT_GT(in.xmax, in.xmin);
    EXPECT_GE(in.xmax - in.xmin, 100 * (std::nextafter(1.5, 2.0) - 1.5));
    EXPECT_FALSE(plot::ComputeLayout(QRect(0, 0, kWidth, kHeight), in).xTicks.empty());

    plot::View out{1, 2, -1, 1};
    // Unchecked, the factor would reach 1e1000, beyond the largest double of about 1.8e308, and
    // the bounds would become infinite.
    for (int i = 0; i < 100; ++i) out = plot::ZoomAbout(out, 0, 0, 1e10);
    EXPECT_TRUE(std::isfinite(out.xmin) && std::isfinite(out.xmax) && std::isfinite(out.ymin) &&
                std::isfinite(out.ymax));
    EXPECT_GT(out.xmax, out.xmin);
}

TEST(PlotView, BoxAndPanMoveThroughPixels) {
    const QRect area(50, 40, 500, 300);
    const plot::View view{0, 10, -1, 1};
    // The corners come lower right first, as when dragged backwards, and must still give an
    // ordered view. Across, 500 pixels hold 10 units: (100-50)/50 = 1 and (350-50)/50 = 6. Pixels
    // count downwards, so pixel 40 is the top, y = 1, and pixel 190, half way down, is y = 0.
    const plot::View box = plot::ZoomToBox(area, view, QRectF(QPointF(350, 190), QPointF(100, 40)));
    EXPECT_DOUBLE_EQ(box.xmin, 1);
    EXPECT_DOUBLE_EQ(box.xmax, 6);
    EXPECT_DOUBLE_EQ(box.ymin, 0);
    EXPECT_DOUBLE_EQ(box.ymax, 1);
    // The content follows the pointer. 50 pixels to the right are one unit, so the x range moves
    // down by 1; 150 pixels upwards are one unit of y, so the y range moves down by 1 too.
    const plot::View panned = plot::Pan(area, view, QPointF(50, -150));
    EXPECT_DOUBLE_EQ(panned.xmin, -1);
    EXPECT_DOUBLE_EQ(panned.xmax, 9);
    EXPECT_DOUBLE_EQ(panned.ymin, -2);
    EXPECT_DOUBLE_EQ(panned.ymax, 0);
    // The middle of the view falls on the middle of the area: 50+250 = 300 and 40+150 = 190. The
    // two calls below must lead back from there to 5 and 0.
    const QPointF pixel = plot::ToPixel(area, view, 5, 0);
    EXPECT_DOUBLE_EQ(pixel.x(), 300);
    EXPECT_DOUBLE_EQ(pixel.y(), 190);
    EXPECT_DOUBLE_EQ(plot::XAtPixel(area, view, pixel.x()), 5);
    EXPECT_DOUBLE_EQ(plot::YAtPixel(area, view, pixel.y()), 0);
}

}  // namespace
