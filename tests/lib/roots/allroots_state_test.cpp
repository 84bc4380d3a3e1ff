// The all-roots search on states the tests own: a search run inside the
// evaluation of another, one state used for search after search, and the
// rounding noise a search records in its state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ostrel.h"
#include "roots/allroots/allroots.h"
#include "roots/allroots/samples.h"

namespace {

using ostrel::roots::AllRootsOutcome;
using ostrel::roots::AllRootsState;
using ostrel::roots::FindAllRoots;
using ostrel::roots::kAllRootsGridIntervals;

struct FormulaContext {
    const char *formula;
};

int32_t EvaluateFormula(void *context, double x, double *value) {
    return Num_Form_Calc(static_cast<FormulaContext *>(context)->formula, x, 0.0, 0.0, value);
}

// ---- A search inside another's evaluation -------------------------------

int32_t CubeMinus(void *context, double x, double *value) {
    *value = x * x * x - *static_cast<double *>(context);
    return 0;
}

// f(a) = (the root of x^3 - a in [0, 3]) - 1.2, zero at a = 1.728, with the
// root found at every evaluation by an inner search: on a state of its own,
// or through BrentAll on the library's.
struct Nested {
    AllRootsState *inner;  // null: through BrentAll
    int32_t innerSearches;
};

int32_t CubeRootMinusOnePointTwo(void *context, double a, double *value) {
    Nested &nested = *static_cast<Nested *>(context);
    ++nested.innerSearches;
    double root = 0.0;
    int32_t count = 0;
    if (nested.inner == nullptr) {
        if (BrentAll("x^3-y", 0, 3, a, 0, 1, &count, &root, nullptr) != 0) return 26;
    } else {
        count = FindAllRoots(*nested.inner, CubeMinus, &a, 0, 3, 1, &root, nullptr).rootCount;
    }
    if (count != 1) return 26;
    *value = root - 1.2;
    return 0;
}

TEST(AllRootsState, ASearchRunsInsideAnothersEvaluationOnAStateOfItsOwn) {
    auto outer = std::make_unique<AllRootsState>();
    auto inner = std::make_unique<AllRootsState>();
    for (AllRootsState *innerState : {inner.get(), static_cast<AllRootsState *>(nullptr)}) {
        SCOPED_TRACE(innerState == nullptr ? "inner search through BrentAll" : "inner search on a state");
        Nested nested{innerState, 0};
        double roots[2];
        int32_t flags[2];
        const AllRootsOutcome outcome =
            FindAllRoots(*outer, CubeRootMinusOnePointTwo, &nested, 1, 8, 2, roots, flags);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(nested.innerSearches, outcome.evaluations);
        ASSERT_EQ(outcome.rootCount, 1);
        EXPECT_NEAR(roots[0], 1.728, 1e-12);
        EXPECT_EQ(flags[0], ostrel::roots::kSignChangingRoot);
    }
}

// ---- One state, search after search --------------------------------------

struct StateCase {
    const char *formula;
    double xlow;
    double xhigh;
};

// Searches that leave much behind: interval budgets spent (sin(1/x)), noise
// levels measured (the written-out quadruple root), domain edges, poles.
const std::vector<StateCase> kSearchesInTurn = {
    {"sin(1/x)", -1, 1},
    {"x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", -10, 10},
    {"sqrt(1-x*x)", -1.3, 1.7},
    {"x^3-3*x+1", -10, 10},
    {"tan(x)", 1, 4},
    {"x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", 0, 2},
    {"sin(1/x)", -1, 1},
};

TEST(AllRootsState, AStateUsedAgainGivesWhatAFreshStateGives) {
    auto used = std::make_unique<AllRootsState>();
    for (const StateCase &c : kSearchesInTurn) {
        SCOPED_TRACE(std::string(c.formula) + " over [" + std::to_string(c.xlow) + ", " +
                     std::to_string(c.xhigh) + "]");
        constexpr int kRoom = 200;
        FormulaContext context{c.formula};
        double again[kRoom], fresh[kRoom];
        int32_t againFlags[kRoom], freshFlags[kRoom];
        const AllRootsOutcome a =
            FindAllRoots(*used, EvaluateFormula, &context, c.xlow, c.xhigh, kRoom, again, againFlags);
        const AllRootsOutcome f = FindAllRoots(*std::make_unique<AllRootsState>(), EvaluateFormula,
                                               &context, c.xlow, c.xhigh, kRoom, fresh, freshFlags);
        EXPECT_EQ(a.code, f.code);
        EXPECT_EQ(a.evaluations, f.evaluations);
        EXPECT_EQ(a.budgetSpent, f.budgetSpent);
        EXPECT_EQ(a.intervalBudgetSpent, f.intervalBudgetSpent);
        ASSERT_EQ(a.rootCount, f.rootCount);
        for (int i = 0; i < a.rootCount && i < kRoom; ++i) {
            EXPECT_EQ(again[i], fresh[i]) << "root " << i;
            EXPECT_EQ(againFlags[i], freshFlags[i]) << "root " << i;
        }
    }
}

// ---- Rounding noise ------------------------------------------------------

// The grid intervals of the state that got a noise level.
std::vector<int32_t> IntervalsWithNoise(const AllRootsState &state) {
    std::vector<int32_t> found;
    for (int32_t k = 0; k < kAllRootsGridIntervals; ++k)
        if (state.gridIntervals[k].noiseLevel > 0.0) found.push_back(k);
    return found;
}

TEST(AllRootsNoise, OnlyCancellationAroundTheMultipleRootGetsANoiseLevel) {
    auto state = std::make_unique<AllRootsState>();
    double roots[4];

    // (x-1.1)^4 written out is rounding noise near 1.1, and only there.
    FormulaContext expanded{"x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641"};
    ASSERT_EQ(FindAllRoots(*state, EvaluateFormula, &expanded, -10, 10, 4, roots, nullptr).rootCount, 1);
    const std::vector<int32_t> noisy = IntervalsWithNoise(*state);
    EXPECT_FALSE(noisy.empty());
    const double step = 20.0 / kAllRootsGridIntervals;
    for (int32_t k : noisy) {
        const double middle = -10 + (k + 0.5) * step;
        EXPECT_LE(std::fabs(middle - 1.1), 2 * step) << "grid interval " << k;
    }

    // (x-1)^4 computed as a power is exact to a few ulps of f everywhere,
    // also right beside its root: no level anywhere.
    FormulaContext power{"(x-1)^4"};
    ASSERT_EQ(FindAllRoots(*state, EvaluateFormula, &power, -10, 10, 4, roots, nullptr).rootCount, 1);
    EXPECT_TRUE(IntervalsWithNoise(*state).empty());
}

// ---- The grid's points found from x --------------------------------------

// Every grid point is found at its first index, and points between grid
// points are none, over ordinary ranges, ranges whose grid points repeat
// (bounds a few doubles apart) and ranges too wide for their span.
TEST(AllRootsGrid, GridIndexOfFindsWhatALinearSearchFinds) {
    using ostrel::roots::allroots::GridIndexOf;
    using ostrel::roots::allroots::GridPoint;
    const double huge = 1.7e308;
    const struct {
        double xlow, xhigh;
    } ranges[] = {{-10, 10}, {0, 1}, {1e-300, 3e-300}, {-3.7, 1e6}, {1, std::nextafter(1.0, 2.0)},
                  {1, 1 + 64 * 2.220446049250313e-16}, {-huge, huge}, {-huge, 0}};
    auto state = std::make_unique<AllRootsState>();
    for (const auto &range : ranges) {
        state->search.xlow = range.xlow;
        state->search.xhigh = range.xhigh;
        for (int32_t k = 0; k <= kAllRootsGridIntervals; ++k) {
            const double x = GridPoint(*state, k);
            int32_t first = 0;
            while (GridPoint(*state, first) != x) ++first;
            ASSERT_EQ(GridIndexOf(*state, x), first) << range.xlow << " " << range.xhigh << " k " << k;
            const double between = std::nextafter(x, range.xhigh);
            if (k < kAllRootsGridIntervals && between < GridPoint(*state, k + 1)) {
                ASSERT_EQ(GridIndexOf(*state, between), -1) << range.xlow << " " << range.xhigh << " k " << k;
            }
        }
        EXPECT_EQ(GridIndexOf(*state, std::nextafter(range.xlow, -INFINITY)), -1);
        EXPECT_EQ(GridIndexOf(*state, std::nextafter(range.xhigh, INFINITY)), -1);
        EXPECT_EQ(GridIndexOf(*state, NAN), -1);
    }
}

}  // namespace
