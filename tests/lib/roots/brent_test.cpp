// The scanning root search: Brent, BrentEx, Brent_VB1 and Brent_VB2.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "boxes.h"
#include "ostrel.h"

namespace {

constexpr double kTolerance = 0.006;
constexpr double kPi = std::numbers::pi;

// The front-ends hand over 12 or 17 doubles; the search stores at most 10.
// Every entry it does not store must keep the caller's value.
constexpr int kCallerRoom = 17;
constexpr double kGuard = -777.25;
constexpr int32_t kCountGuard = -7;

enum class Entry { Brent, BrentEx, BrentVB1 };

struct SearchResult {
    int32_t code;
    int32_t count = kCountGuard;
    double roots[kCallerRoom];
};

SearchResult RunSearch(Entry entry, const char *formula, int32_t n, double xlow, double xhigh) {
    SearchResult r{};
    r.count = kCountGuard;
    std::fill(std::begin(r.roots), std::end(r.roots), kGuard);
    switch (entry) {
    case Entry::Brent:
        r.code = Brent(formula, xlow, xhigh, 0.0, 0.0, &r.count, r.roots);
        break;
    case Entry::BrentEx:
        r.code = BrentEx(formula, n, xlow, xhigh, 0.0, 0.0, &r.count, r.roots);
        break;
    case Entry::BrentVB1:
        r.code = Brent_VB1(formula, xlow, xhigh, 0.0, 0.0, &r.count);
        break;
    }
    return r;
}

void ExpectUntouchedFrom(const SearchResult &r, int first) {
    for (int i = std::max(first, 0); i < kCallerRoom; ++i) {
        EXPECT_EQ(r.roots[i], kGuard) << "root list entry " << i << " was written";
    }
}

// ---- Searches that scan ----------------------------------------------------

struct ScanCase {
    const char *name;
    Entry entry;
    const char *formula;
    int32_t n;  // BrentEx only
    double xlow;
    double xhigh;
    int32_t code;
    std::vector<double> roots;  // in the order stored
    double within;              // 0: the stored root is exactly this value
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class ScanTest : public BoxRecordingTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTest, StoresTheExpectedRoots) {
    const ScanCase &c = GetParam();
    const SearchResult r = RunSearch(c.entry, c.formula, c.n, c.xlow, c.xhigh);

    EXPECT_EQ(r.code, c.code);
    ASSERT_EQ(r.count, static_cast<int32_t>(c.roots.size()));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
    for (int i = 0; i < r.count; ++i) {
        if (c.within == 0.0) {
            EXPECT_EQ(r.roots[i], c.roots[i]) << "root " << i;
        } else {
            EXPECT_NEAR(r.roots[i], c.roots[i], c.within) << "root " << i;
        }
        EXPECT_GE(r.roots[i], c.xlow);
        EXPECT_LE(r.roots[i], c.xhigh);
        EXPECT_LE(std::fabs(ValueAt(c.formula, r.roots[i])), kTolerance) << "root " << i;
        if (i > 0) {
            EXPECT_GT(r.roots[i] - r.roots[i - 1], kTolerance) << "root " << i;
        }
    }
    ExpectUntouchedFrom(r, r.count);
}

const ScanCase kScanCases[] = {
    {"CubicThreeRootsAscending", Entry::Brent, "x^3-3*x+1", 0, -10, 10, 0,
     {2 * std::cos(8 * kPi / 9), 2 * std::cos(4 * kPi / 9), 2 * std::cos(2 * kPi / 9)}, 0.003},
    {"NoRootAfterBothPasses", Entry::Brent, "x*x+1", 0, -10, 10, 0, {}, 0},
    // The points drift by repeated addition and never hit 0 exactly.
    {"TouchingZeroIsNoRoot", Entry::Brent, "x*x", 0, -1, 1, 0, {}, 0},
    // Both roots lie between two points of the coarse pass; only the
    // second pass, with the fine step, sees the sign change.
    {"SecondPassFindsNarrowPair", Entry::Brent, "(x-0.502)*(x-0.509)", 0, -1, 1, 0, {0.502, 0.509}, 1e-4},
    {"OnePassOnlyForBrentEx", Entry::BrentEx, "(x-0.502)*(x-0.509)", 200, -1, 1, 0, {}, 0},
    // The first point beyond 1 has no value: its warning is the result.
    {"WarningBeyondUpperBound", Entry::Brent, "sqrt(1-x)-0.5", 0, 0, 1, 10, {0.75}, kTolerance},
    {"LinearRootAfterOneSecantStep", Entry::Brent, "x-0.5", 0, -1, 1, 0, {0.5}, 1e-12},
    {"RootOnLowerBound", Entry::Brent, "x-0.5", 0, 0.5, 1, 0, {0.5}, 0},
    // Nineteen roots in the range; the search stops at the tenth.
    {"TenthRootEndsTheSearch", Entry::Brent, "sin(3*x)", 0, -10, 10, 0,
     {-9 * kPi / 3, -8 * kPi / 3, -7 * kPi / 3, -6 * kPi / 3, -5 * kPi / 3, -4 * kPi / 3, -3 * kPi / 3,
      -2 * kPi / 3, -kPi / 3, 0.0},
     0.0021},
    // Every point is a root: each bracket has both ends at 0 and gives its
    // right end; ten of them end the search.
    {"ZeroEverywhereGivesRightEnds", Entry::Brent, "0", 0, 0, 1, 0,
     {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10}, 1e-12},
    // Step 0.5: the scan point 0 is exact and closes one bracket and opens
    // the next; the second gives the same root, which is dropped.
    {"RootOnScanPointStoredOnce", Entry::BrentEx, "x", 4, -1, 1, 0, {0.0}, 0},
    {"HighHalfOfIntervalCountIgnored", Entry::BrentEx, "x", 0x10004, -1, 1, 0, {0.0}, 0},
    // Step 5/3: the bracket [-2, -1/3] holds the root -1.5, but the plain
    // secant iteration leaves it and settles on 0.1; nothing pulls it back,
    // and no later bracket holds a change of sign.
    {"RefinementLeavesItsBracket", Entry::BrentEx, "(x+1.5)*(x-0.1)*(x-1.3)", 3, -2, 3, 0,
     {0.10087475004327573}, 1e-9},
    // The single bracket [-0.5, 1] of each: the iteration leaves it and
    // settles on a root beyond the bounds, which is dropped; the root inside
    // the bracket is never met.
    {"RefinedPointAboveUpperBoundDropped", Entry::BrentEx, "(x+1.5)*(x-0.1)*(x-1.3)", 1, -0.5, 1, 0, {}, 0},
    {"RefinedPointBelowLowerBoundDropped", Entry::BrentEx, "(x-1.5)*(x+0.1)*(x+1.3)", 1, 0, 2, 0, {}, 0},
    // The scan point 0 has no value and is skipped: the bracket is
    // [-0.25, 0.25], spanning it, and its refinement gives this point.
    {"BracketSpansPointWithoutValue", Entry::BrentEx, "(x-0.2)*(x+2)+0*sqrt(x*x-0.01)", 8, -1, 1, 0,
     {0.19972067039106145}, 0},
    // Bracket [0, 0.5] of a triple root: the 21st secant point is the first
    // with |f| <= 0.006 and is kept ...
    {"TwentyFirstSecantPointKept", Entry::BrentEx, "(x-0.1)^3*100000000", 6, -1, 2, 0, {0.1}, 0.001},
    // ... and with twice the slope it would take a 22nd, which is never made.
    {"NoTwentySecondSecantPoint", Entry::BrentEx, "(x-0.1)^3*200000000", 6, -1, 2, 0, {}, 0},
    // The bracket [0.5, 1.5] gives the secant point 1 exactly, where
    // |f| = 0.006: on the tolerance, and kept.
    {"ResidualOnToleranceKept", Entry::BrentEx, "x-1+0.006*int(x)*int(2-x)", 1, 0.5, 1.5, 0, {1.0}, 0},
    // Step 0.5 from -1: the bracket [-0.5, 0.5] spans the gap (-0.5, 0.5)
    // where the formula has no value, and its secant point 0.4988 falls
    // into it. No root is made up there; the scan goes on to 1.2.
    {"SecantPointWithoutValueGivesNoRoot", Entry::BrentEx, "(x-0.497)*(x-1.2)+0*sqrt(x*x-0.25)", 6, -1, 2, 0,
     {1.2}, 0.01},
};

INSTANTIATE_TEST_SUITE_P(Roots, ScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The searches' own argument checks ---------------------------------------

struct ArgumentCase {
    const char *name;
    Entry entry;
    int32_t n;
    const char *formula;
    double xlow;
    double xhigh;
    int32_t code;
    const char *message;
};

void PrintTo(const ArgumentCase &c, std::ostream *os) { *os << c.name; }

class ArgumentTest : public BoxRecordingTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTest, RefusedWithOneFatalBox) {
    const ArgumentCase &c = GetParam();
    const SearchResult r = RunSearch(c.entry, c.formula, c.n, c.xlow, c.xhigh);

    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.count, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "致命的エラー");
    EXPECT_EQ(Boxes()[0].icon, OSTREL_ICON_ERROR);
    EXPECT_EQ(Boxes()[0].text, BoxRecordingTest::FatalText(c.code, c.message));
    ExpectUntouchedFrom(r, 0);
}

constexpr const char *kBoundsMessage = "  上下限の指定に誤りがあります。";
constexpr const char *kEmptyMessage = "  数式を指定して下さい。";
constexpr const char *kCountMessage = "  ループ回数が間違っています。";
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const ArgumentCase kArgumentCases[] = {
    {"EmptyFormulaCheckedBeforeBounds", Entry::Brent, 0, "", 1, 1, 109, kEmptyMessage},
    {"NullFormulaAsEmpty", Entry::Brent, 0, nullptr, -1, 1, 109, kEmptyMessage},
    {"BoundsEqual", Entry::Brent, 0, "x", 1, 1, 101, kBoundsMessage},
    {"BoundsReversed", Entry::Brent, 0, "x", 2, 1, 101, kBoundsMessage},
    {"LowerBoundNaN", Entry::Brent, 0, "x", kNaN, 1, 101, kBoundsMessage},
    {"UpperBoundNaN", Entry::Brent, 0, "x", -1, kNaN, 101, kBoundsMessage},
    {"LowerBoundInfinite", Entry::Brent, 0, "x", -kInf, 1, 101, kBoundsMessage},
    {"UpperBoundInfinite", Entry::Brent, 0, "x", -1, kInf, 101, kBoundsMessage},
    // Adding the step no longer moves x: the scan would never pass xhigh.
    {"StepLostInHugeBounds", Entry::Brent, 0, "x", 1e20, 2e20, 101, kBoundsMessage},
    {"StepLostInNarrowHighRange", Entry::Brent, 0, "x", 1e16, 1e16 + 100, 101, kBoundsMessage},
    // The first pass alone would be fine; the second, with its finer step,
    // is what the bounds must allow.
    {"SecondPassStepLost", Entry::Brent, 0, "x", 2e13, 2e13 + 10, 101, kBoundsMessage},
    {"InternalListSameChecks", Entry::BrentVB1, 0, "x", 1, 1, 101, kBoundsMessage},
    {"ZeroCountCheckedFirst", Entry::BrentEx, 0, "", 1, 1, 110, kCountMessage},
    {"NegativeCount", Entry::BrentEx, -3, "x", -1, 1, 110, kCountMessage},
    {"CountWithZeroLowHalf", Entry::BrentEx, 0x10000, "x", -1, 1, 110, kCountMessage},
    {"CountWithNegativeLowHalf", Entry::BrentEx, 0xFFFF, "x", -1, 1, 110, kCountMessage},
    {"ExEmptyFormulaCheckedBeforeBounds", Entry::BrentEx, 4, "", 1, 1, 109, kEmptyMessage},
    {"ExNullFormulaAsEmpty", Entry::BrentEx, 4, nullptr, -1, 1, 109, kEmptyMessage},
    {"ExBoundsEqual", Entry::BrentEx, 4, "x", 1, 1, 101, kBoundsMessage},
    {"ExUpperBoundInfinite", Entry::BrentEx, 4, "x", -1, kInf, 101, kBoundsMessage},
    {"ExWidthOverflows", Entry::BrentEx, 4, "x", -1e308, 1e308, 101, kBoundsMessage},
    // Doubles 1 apart, step 0.5: both bounds move, but from an even point
    // the addition ties back to the same point.
    {"ExStepTiesWithSpacing", Entry::BrentEx, 4, "x", 4503599627370497.0, 4503599627370499.0, 101,
     kBoundsMessage},
    {"ExStepLostBetweenNeighbours", Entry::BrentEx, 4, "x", 1e300, std::nextafter(1e300, kInf), 101,
     kBoundsMessage},
};

INSTANTIATE_TEST_SUITE_P(Checks, ArgumentTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Lists that are not there ---------------------------------------------

struct NullListCase {
    const char *name;
    Entry entry;
    bool nullCount;
    bool nullRoots;
};

void PrintTo(const NullListCase &c, std::ostream *os) { *os << c.name; }

class NullListTest : public BoxRecordingTest, public ::testing::WithParamInterface<NullListCase> {};

// A count or root list the search cannot write is refused as a bad count before
// anything is evaluated, as BrentAll refuses it.
TEST_P(NullListTest, RefusedAsABadCount) {
    const NullListCase &c = GetParam();
    int32_t count = kCountGuard;
    double roots[kCallerRoom];
    std::fill(std::begin(roots), std::end(roots), kGuard);
    int32_t *countArg = c.nullCount ? nullptr : &count;
    double *rootsArg = c.nullRoots ? nullptr : roots;
    int32_t code = 0;
    switch (c.entry) {
    case Entry::Brent: code = Brent("x^3-3*x+1", -10, 10, 0, 0, countArg, rootsArg); break;
    case Entry::BrentEx: code = BrentEx("x^3-3*x+1", 2000, -10, 10, 0, 0, countArg, rootsArg); break;
    case Entry::BrentVB1: code = Brent_VB1("x^3-3*x+1", -10, 10, 0, 0, countArg); break;
    }
    EXPECT_EQ(code, OSTREL_BAD_LOOP_COUNT);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, BoxRecordingTest::FatalText(OSTREL_BAD_LOOP_COUNT, kCountMessage));
    if (!c.nullCount) {
        EXPECT_EQ(count, kCountGuard);
    }
    if (!c.nullRoots) {
        EXPECT_EQ(roots[0], kGuard);
    }
}

const NullListCase kNullListCases[] = {
    {"BrentNullCount", Entry::Brent, true, false},
    {"BrentNullRoots", Entry::Brent, false, true},
    {"BrentExNullCount", Entry::BrentEx, true, false},
    {"BrentExNullRoots", Entry::BrentEx, false, true},
    {"BrentVB1NullCount", Entry::BrentVB1, true, false},
};

INSTANTIATE_TEST_SUITE_P(Checks, NullListTest, ::testing::ValuesIn(kNullListCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Wide bounds ---------------------------------------------------------

// A handler that stops the search once its share done reaches stopFrom.
double stopFrom = 0.0;
double lastDone = -1.0;
int StopFrom(double done) {
    lastDone = done;
    return done >= stopFrom ? 1 : 0;
}

struct WideCase {
    const char *name;
    const char *formula;
    double xlow;
    double xhigh;
    double stopAt;  // the share done at which the host stops the search
};

void PrintTo(const WideCase &c, std::ostream *os) { *os << c.name; }

class WideBoundsTest : public BoxRecordingTest, public ::testing::WithParamInterface<WideCase> {};

// However many points a pass has, finite bounds that the step moves across
// are scanned: the host's hook, not a refusal, ends such a scan early.
TEST_P(WideBoundsTest, ScannedUntilTheHostStops) {
    const WideCase &c = GetParam();
    stopFrom = c.stopAt;
    lastDone = -1.0;
    const OstrelProgressHandler previous = Num_Form_SetProgress(&StopFrom);
    const SearchResult r = RunSearch(Entry::Brent, c.formula, 0, c.xlow, c.xhigh);
    Num_Form_SetProgress(previous);

    EXPECT_EQ(r.code, OSTREL_STOPPED_BY_HOST);
    EXPECT_EQ(r.count, 0);
    EXPECT_GE(lastDone, c.stopAt);
    EXPECT_TRUE(Boxes().empty());
}

const WideCase kWideCases[] = {
    // 1.2e8 points in the first pass.
    {"FirstPassOfManyPoints", "x*x+1", -600000, 600000, 0.0},
    {"MillionsEachSide", "x", -1e6, 1e6, 0.0},
    // 1e7 points in the first pass, which finds nothing and counts up to
    // 0.1; 1e8 in the second, which the host stops once it is under way.
    {"SecondPassOfManyPoints", "x*x+1", 0, 100001, 0.11},
};

INSTANTIATE_TEST_SUITE_P(Scans, WideBoundsTest, ::testing::ValuesIn(kWideCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The finer pass is checked only when it runs: bounds whose second pass
// could not end still give the roots of the first.
TEST_F(BoxRecordingTest, FirstPassRootsKeptWhereSecondPassCouldNotEnd) {
    const SearchResult r = RunSearch(Entry::Brent, "x-20000000000005", 0, 2e13, 2e13 + 10);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.roots[0], 2e13 + 5, 0.01);
    EXPECT_TRUE(Boxes().empty());
}

// ---- A formula that does not compile -------------------------------------

class FatalFormulaTest : public BoxRecordingTest, public ::testing::WithParamInterface<Entry> {};

// The first evaluation shows its box and ends the search; Brent makes no
// second pass, which would show the box again.
TEST_P(FatalFormulaTest, EndsAtOnceWithTheEvaluationsBox) {
    const SearchResult r = RunSearch(GetParam(), "sin(x", 4, -1, 1);

    EXPECT_EQ(r.code, 103);
    EXPECT_EQ(r.count, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("エラーコード＝103", 0), 0u) << Boxes()[0].text;
    ExpectUntouchedFrom(r, 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, FatalFormulaTest,
                         ::testing::Values(Entry::Brent, Entry::BrentEx, Entry::BrentVB1),
                         [](const auto &info) {
                             switch (info.param) {
                             case Entry::Brent: return std::string("Brent");
                             case Entry::BrentEx: return std::string("BrentEx");
                             case Entry::BrentVB1: return std::string("BrentVB1");
                             }
                             return std::string("Unknown");
                         });

// ---- The internal root list ----------------------------------------------

struct InternalListCase {
    const char *name;
    const char *formula;
    double xlow;
    double xhigh;
};

void PrintTo(const InternalListCase &c, std::ostream *os) { *os << c.name; }

class InternalListTest : public BoxRecordingTest, public ::testing::WithParamInterface<InternalListCase> {};

TEST_P(InternalListTest, GivesWhatBrentGives) {
    const InternalListCase &c = GetParam();
    const SearchResult direct = RunSearch(Entry::Brent, c.formula, 0, c.xlow, c.xhigh);
    const SearchResult kept = RunSearch(Entry::BrentVB1, c.formula, 0, c.xlow, c.xhigh);

    EXPECT_EQ(kept.code, direct.code);
    ASSERT_EQ(kept.count, direct.count);
    for (int i = 0; i < direct.count; ++i) {
        EXPECT_EQ(Brent_VB2(static_cast<int16_t>(i)), direct.roots[i]) << "root " << i;
    }
}

const InternalListCase kInternalListCases[] = {
    {"Cubic", "x^3-3*x+1", -10, 10},
    {"TenRoots", "sin(3*x)", -10, 10},
    {"WarningBeyondUpperBound", "sqrt(1-x)-0.5", 0, 1},
    {"NoRoot", "x*x+1", -10, 10},
};

INSTANTIATE_TEST_SUITE_P(Roots, InternalListTest, ::testing::ValuesIn(kInternalListCases),
                         [](const auto &info) { return std::string(info.param.name); });

class InternalList : public BoxRecordingTest {};

TEST_F(InternalList, KeepsEntriesBeyondTheNewCount) {
    int32_t count = 0;
    ASSERT_EQ(Brent_VB1("x^3-3*x+1", -10, 10, 0, 0, &count), 0);
    ASSERT_EQ(count, 3);
    const double second = Brent_VB2(1);
    const double third = Brent_VB2(2);

    ASSERT_EQ(Brent_VB1("x-0.5", -1, 1, 0, 0, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(Brent_VB2(0), 0.5, 1e-12);
    EXPECT_EQ(Brent_VB2(1), second);
    EXPECT_EQ(Brent_VB2(2), third);
}

// The list has entries 0 to 9; any other index names none and gives 0.
TEST_F(InternalList, IndexOutsideGivesZero) {
    int32_t count = 0;
    ASSERT_EQ(Brent_VB1("sin(3*x)", -10, 10, 0, 0, &count), 0);
    ASSERT_EQ(count, 10);
    EXPECT_NEAR(Brent_VB2(0), -3 * kPi, 0.0021);
    for (int16_t index : {int16_t{-1}, int16_t{10}, int16_t{11}, int16_t{32767}, int16_t{-32768}}) {
        EXPECT_EQ(Brent_VB2(index), 0.0) << "index " << index;
    }
}

}  // namespace
