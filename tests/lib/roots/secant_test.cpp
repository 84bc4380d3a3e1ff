// The two-point secant search: Secant (varying x) and Secant1 (varying y).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "boxes.h"
#include "ostrel.h"

namespace {

// The search writes at most 2 roots; the rest of the caller's list must keep
// its values.
constexpr int kCallerRoom = 4;
constexpr double kGuard = -777.25;
constexpr int32_t kCountGuard = -7;

enum class Varied { X, Y };

struct SecantCase {
    const char *name;
    Varied varied;
    const char *formula;
    double t0;
    double t1;
    double h;
    double fixed;  // y when x varies, x when y varies; z is 0
    int32_t code;
    std::vector<double> roots;  // in the order stored
    double within;              // 0: the stored root is exactly this value
    size_t boxes;               // shown by the evaluation; the search has none of its own
};

void PrintTo(const SecantCase &c, std::ostream *os) { *os << c.name; }

class SecantTest : public BoxRecordingTest, public ::testing::WithParamInterface<SecantCase> {};

TEST_P(SecantTest, FindsTheExpectedRoots) {
    const SecantCase &c = GetParam();
    int32_t count = kCountGuard;
    double roots[kCallerRoom] = {kGuard, kGuard, kGuard, kGuard};

    const int32_t code = c.varied == Varied::X
                             ? Secant(c.formula, c.t0, c.t1, c.h, c.fixed, 0.0, &count, roots)
                             : Secant1(c.formula, c.t0, c.t1, c.h, c.fixed, 0.0, &count, roots);

    EXPECT_EQ(code, c.code);
    ASSERT_EQ(count, static_cast<int32_t>(c.roots.size()));
    EXPECT_EQ(Boxes().size(), c.boxes);
    for (int i = 0; i < count; ++i) {
        if (c.within == 0.0) {
            EXPECT_EQ(roots[i], c.roots[i]) << "root " << i;
        } else {
            EXPECT_NEAR(roots[i], c.roots[i], c.within) << "root " << i;
        }
    }
    if (count == 2) {
        EXPECT_EQ(roots[1], -roots[0]);
    }
    for (int i = count; i < kCallerRoom; ++i) EXPECT_EQ(roots[i], kGuard) << "root list entry " << i;
}

const SecantCase kSecantCases[] = {
    // 1, 2 -> 4/3 -> 7/5 -> 58/41, the first point with |f| < 0.006; the
    // mirror -58/41 has the same residual.
    {"SquareRootOfTwoAndMirror", Varied::X, "x*x-2", 1, 2, 0.1, 0, 0, {58.0 / 41.0, -58.0 / 41.0}, 0, 0},
    {"LinearMirrorIsNoRoot", Varied::X, "x-1", 0, 2, 0.1, 0, 0, {1.0}, 0, 0},
    // 0, 0.5 -> 1, where |f| is 0.006: not below the tolerance, so one
    // more step is taken.
    {"ResidualOnToleranceNotConverged", Varied::X, "x-1+0.006*int(x)", 0, 0.5, 0.1, 0, 0,
     {1.0 - 0.006 / (0.006 - -0.5) * (1.0 - 0.5)}, 0, 0},
    // A triple root: the 14th step is the first with |f| < 0.006 ...
    {"FourteenthStepConverges", Varied::X, "(x-0.1)^3*200000", 0, 0.5, 0.1, 0, 0, {0.09723739535457915}, 1e-9, 0},
    // ... and with a steeper formula a 15th would be needed: none is made.
    {"NoFifteenthStep", Varied::X, "(x-0.1)^3*500000", 0, 0.5, 0.1, 0, 0, {}, 0, 0},
    {"NoConvergenceInFourteenSteps", Varied::X, "x*x+1", 1, 2, 0.1, 0, 0, {}, 0, 0},
    {"ConstantNeverSeeds", Varied::X, "1", 1, 2, 0.1, 0, 0, {}, 0, 0},
    {"VariesY", Varied::Y, "y-2*x", 0, 1, 0.1, 1, 0, {2.0}, 0, 0},
    // Seeds -0.1 (no value) then 0; the mirror -1 has no value and is
    // simply no root.
    {"SeedSkipsPointWithoutValue", Varied::X, "sqrt(x)-1", 4, -0.1, -0.1, 0, 0, {1.0}, 0.012, 0},
    // Tries -0.5 ... -0.1 have no value; the sixth, 0, seeds ...
    {"SixthSeedTryUsed", Varied::X, "sqrt(x)-1", 4, -0.5, -0.1, 0, 0, {1.0075655404408226}, 0, 0},
    // ... and one step further out there is no seventh try.
    {"NoSeventhSeedTry", Varied::X, "sqrt(x)-1", 4, -0.6, -0.1, 0, 10, {}, 0, 0},
    // -1.25, 2 -> -2, whose value repeats that of 2: p1 is seeded again from
    // t1 (2 repeats it too, 1.5 does not) and the search goes on from there.
    {"RepeatedValueSeedsAgain", Varied::X, "x*x-1", -1.25, 2, 0.5, 0, 0, {1.001779359430605, -1.001779359430605},
     0, 0},
    {"SeedingFailsWithoutValues", Varied::X, "sqrt(x)-1", 4, -1, 0.1, 0, 10, {}, 0, 0},
    // 4, 3 -> -3.09, where the formula has no value: the search ends there.
    {"IteratePointWithoutValueEndsSearch", Varied::X, "sqrt(x)-0.1", 4, 3, 0.1, 0, 10, {}, 0, 0},
    // No value at -1: the first value is taken at 0 while p0 stays -1. The
    // step from (-1, -1), (2, 1) gives 0.5, then 1 exactly.
    {"RetryAtZeroThenConverges", Varied::X, "x-1+0*sqrt(x)", -1, 2, 0.1, 0, 0, {1.0}, 0, 0},
    // The same with the root at 0.5: pairing -1 with the value at 0 steps to
    // -0.25, which has no value (moving p0 to 0 would have given 0.5).
    {"RetryAtZeroKeepsStartPoint", Varied::X, "x-0.5+0*sqrt(x)", -1, 2, 0.1, 0, 10, {}, 0, 0},
    {"RetryAtZeroWithoutValueThere", Varied::X, "sqrt(x-1)", -1, 2, 0.1, 0, 10, {}, 0, 0},
    {"EmptyFormulaFromEvaluation", Varied::X, "", 1, 2, 0.1, 0, 109, {}, 0, 1},
    {"NullFormulaFromEvaluation", Varied::Y, nullptr, 1, 2, 0.1, 0, 109, {}, 0, 1},
    {"WrongFormula", Varied::Y, "sin(y", 1, 2, 0.1, 0, 103, {}, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Roots, SecantTest, ::testing::ValuesIn(kSecantCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct NullListCase {
    const char *name;
    Varied varied;
    bool nullCount;
    bool nullRoots;
};

void PrintTo(const NullListCase &c, std::ostream *os) { *os << c.name; }

class SecantNullListTest : public BoxRecordingTest, public ::testing::WithParamInterface<NullListCase> {};

// A count or root list the search cannot write is refused as a bad count and the
// fatal box before anything is evaluated.
TEST_P(SecantNullListTest, RefusedAsABadCount) {
    const NullListCase &c = GetParam();
    int32_t count = kCountGuard;
    double roots[kCallerRoom] = {kGuard, kGuard, kGuard, kGuard};
    int32_t *countArg = c.nullCount ? nullptr : &count;
    double *rootsArg = c.nullRoots ? nullptr : roots;
    const int32_t code = c.varied == Varied::X ? Secant("x*x-2", 1, 2, 0.1, 0, 0, countArg, rootsArg)
                                               : Secant1("y*y-2", 1, 2, 0.1, 0, 0, countArg, rootsArg);
    EXPECT_EQ(code, OSTREL_BAD_LOOP_COUNT);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, BoxRecordingTest::FatalText(OSTREL_BAD_LOOP_COUNT, "  ループ回数が間違っています。"));
    if (!c.nullCount) {
        EXPECT_EQ(count, kCountGuard);
    }
    if (!c.nullRoots) {
        EXPECT_EQ(roots[0], kGuard);
    }
}

const NullListCase kNullListCases[] = {
    {"SecantNullCount", Varied::X, true, false},
    {"SecantNullRoots", Varied::X, false, true},
    {"SecantNullBoth", Varied::X, true, true},
    {"Secant1NullCount", Varied::Y, true, false},
    {"Secant1NullRoots", Varied::Y, false, true},
};

INSTANTIATE_TEST_SUITE_P(Checks, SecantNullListTest, ::testing::ValuesIn(kNullListCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
