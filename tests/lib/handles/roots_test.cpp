// ostrel_roots_of: the all-roots search on the caller's function, with the
// caller's context, the codes the function sets, and a search started from
// inside another search's function.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "ostrel.h"

namespace ostrel::test {
namespace {

struct Polynomial {
    std::vector<double> roots;  // (x - r0)(x - r1)...
    int calls = 0;
};

double ProductOfFactors(double x, void *context, int32_t *code) {
    auto &p = *static_cast<Polynomial *>(context);
    ++p.calls;
    (void)code;
    double f = 1.0;
    for (double r : p.roots) f *= x - r;
    return f;
}

TEST_F(EngineTest, RootsOfAFunctionWithItsContext) {
    Polynomial p{{-2.5, 0.25, 1.0 / 3.0, 4.0}};
    double roots[8];
    int32_t kinds[8];
    int32_t count = 0;
    ASSERT_EQ(ostrel_roots_of(ProductOfFactors, &p, -10.0, 10.0, 8, &count, roots, kinds), 0);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(roots[i], p.roots[static_cast<size_t>(i)], 1e-14) << i;
        EXPECT_EQ(kinds[i], OSTREL_ROOT_CROSSING);
    }
    EXPECT_GT(p.calls, 1000);
    EXPECT_LE(p.calls, 50000);
}

// sqrt(x) - 1 with no value left of 0 (a warning skips the point), and a
// square that touches 0.
double SquareRootMinusOne(double x, void *, int32_t *code) {
    if (x < 0.0) {
        *code = OSTREL_NEGATIVE_ROOT;
        return 0.0;
    }
    return std::sqrt(x) - 1.0;
}

double Touching(double x, void *, int32_t *) { return (x - 0.5) * (x - 0.5); }

struct FunctionRow {
    const char *name;
    ostrel_function function;
    std::vector<double> roots;
    std::vector<int32_t> kinds;
};

void PrintTo(const FunctionRow &row, std::ostream *os) { *os << row.name; }

class RootsOfTest : public EngineTableTest<FunctionRow> {};

TEST_P(RootsOfTest, FindsTheRoots) {
    const FunctionRow &row = GetParam();
    double roots[4];
    int32_t kinds[4];
    int32_t count = 0;
    ASSERT_EQ(ostrel_roots_of(row.function, nullptr, -4.0, 4.0, 4, &count, roots, kinds), 0);
    ASSERT_EQ(static_cast<size_t>(count), row.roots.size());
    for (size_t i = 0; i < row.roots.size(); ++i) {
        EXPECT_NEAR(roots[i], row.roots[i], 1e-7);
        EXPECT_EQ(kinds[i], row.kinds[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RootsOfTest,
                         ::testing::Values(FunctionRow{"SkipsPointsWithoutValue", SquareRootMinusOne, {1.0}, {1}},
                                           FunctionRow{"Touching", Touching, {0.5}, {2}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A fatal code from the function ends the search with it; a negative code
// counts as no value.
double StopsRightOfZero(double x, void *context, int32_t *code) {
    if (x > 0.0) *code = *static_cast<int32_t *>(context);
    return x + 1.0;
}

TEST_F(EngineTest, CodesTheFunctionSets) {
    double roots[4];
    int32_t count = 7;
    int32_t stop = OSTREL_STOPPED_BY_HOST;
    EXPECT_EQ(ostrel_roots_of(StopsRightOfZero, &stop, -4.0, 4.0, 4, &count, roots, nullptr),
              OSTREL_STOPPED_BY_HOST);
    EXPECT_EQ(count, 0);
    int32_t negative = -5;
    EXPECT_EQ(ostrel_roots_of(StopsRightOfZero, &negative, -4.0, 4.0, 4, &count, roots, nullptr), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(roots[0], -1.0);
}

TEST_F(EngineTest, RefusedArguments) {
    double roots[2];
    int32_t count = 0;
    EXPECT_EQ(ostrel_roots_of(nullptr, nullptr, -1.0, 1.0, 2, &count, roots, nullptr), OSTREL_EMPTY_FORMULA);
    EXPECT_EQ(ostrel_roots_of(Touching, nullptr, 1.0, 1.0, 2, &count, roots, nullptr), OSTREL_BAD_BOUNDS);
    EXPECT_EQ(ostrel_roots_of(Touching, nullptr, 0.0, NAN, 2, &count, roots, nullptr), OSTREL_BAD_BOUNDS);
    EXPECT_EQ(ostrel_roots_of(Touching, nullptr, 0.0, 1.0, 2, nullptr, roots, nullptr), OSTREL_BAD_LOOP_COUNT);
    EXPECT_EQ(ostrel_roots_of(Touching, nullptr, 0.0, 1.0, 2, &count, nullptr, nullptr), OSTREL_BAD_LOOP_COUNT);
    EXPECT_EQ(ostrel_roots(nullptr, -1.0, 1.0, 0.0, 0.0, 2, &count, roots, nullptr), OSTREL_EMPTY_FORMULA);
    EXPECT_TRUE(recordedBoxes.empty());
}

// Each search has a state of its own: a function may search another
// formula's roots while its own search is under way, and both searches
// give what they give alone.
struct Nested {
    int32_t innerCode = -1;
    int32_t innerCount = -1;
};

double SearchesOnItsFirstCall(double x, void *context, int32_t *) {
    auto &nested = *static_cast<Nested *>(context);
    if (nested.innerCode < 0) {
        ostrel_formula *inner = ostrel_compile("sin(x)", OSTREL_TEXT_UTF8, nullptr);
        nested.innerCode = ostrel_roots(inner, 0.5, 10.0, 0.0, 0.0, 0, &nested.innerCount, nullptr, nullptr);
        ostrel_free(inner);
    }
    return x - 3.0;
}

TEST_F(EngineTest, SearchInsideASearch) {
    Nested nested;
    double roots[2];
    int32_t count = 0;
    ASSERT_EQ(ostrel_roots_of(SearchesOnItsFirstCall, &nested, 0.0, 5.0, 2, &count, roots, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(roots[0], 3.0);
    EXPECT_EQ(nested.innerCode, OSTREL_MORE_ROOTS_THAN_ROOM);
    EXPECT_EQ(nested.innerCount, 3);
}

}  // namespace
}  // namespace ostrel::test
