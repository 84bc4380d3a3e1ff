// The exact results of the all-roots search on a table of cases: every root
// to the bit, its flag, the count and the number of evaluations. The search
// is deterministic; a change that alters any of these changes what callers
// get, and is made on purpose, with the table updated beside it.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ostrel.h"
#include "roots/allroots/allroots.h"

namespace {

using ostrel::roots::AllRootsOutcome;
using ostrel::roots::AllRootsState;
using ostrel::roots::FindAllRoots;

// One row of the table: a formula in x, its bounds, and everything FindAllRoots must report for
// it. rootCount is the total the search counts and may exceed roots.size(): EndlessRootsNearZero
// expects 1087 roots but lists three, so only those three are compared bit by bit.
struct ReferenceCase {
    std::string name;
    const char *formula;
    double xlow;
    double xhigh;
    int32_t evaluations;
    int32_t rootCount;
    bool budgetSpent;
    bool intervalBudgetSpent;
    // The first roots (all of them, or the first few of many) as bits.
    std::vector<uint64_t> roots;
    // One flag per entry of roots, in the same order; the test indexes both lists up to
    // roots.size(), so they must have equal length. 1 marks a change of sign, 2 a root where the
    // function only touches zero.
    std::vector<int32_t> flags;
};

std::ostream &operator<<(std::ostream &out, const ReferenceCase &c) {
    return out << c.formula << " over [" << c.xlow << ", " << c.xhigh << "]";
}

// Bridges the search's callback to the formula evaluator: context is the formula text, y and z are
// fixed at 0. The code goes back unchanged, so the search itself sees which points have no value.
int32_t EvaluateFormula(void *context, double x, double *value) {
    return Num_Form_Calc(static_cast<const char *>(context), x, 0.0, 0.0, value);
}

// Roots are stored as bit patterns because a decimal literal would hide differences of one double.
// FlatNinthPower, for example, expects 0x3feffffffffffffe, two doubles below 1.0, not 1.0 itself.
const std::vector<ReferenceCase> kReferenceCases = {
    {"SimpleRoots", "x^3-3*x+1", -10, 10, 1060, 3, false, false,
     {0xbffe11f642522d1b, 0x3fd63a1a7e0b7388, 0x3ff8836fa2cf5039}, {1, 1, 1}},
    {"ClosePair", "(x-1)*(x-1.0001)", -10, 10, 1102, 2, false, false,
     {0x3ff0000000000000, 0x3ff00068db8bac71}, {1, 1}},
    {"TouchingRoots", "cos(x)+1", -10, 10, 1087, 4, false, false,
     {0xc022d97c7ef2e732, 0xc00921fb5423ab6e, 0x400921fb5423ab84, 0x4022d97c7ef2e742}, {2, 2, 2, 2}},
    {"Corner", "abs(x-1)", -10, 10, 1063, 1, false, false,
     {0x3ff0000000000000}, {2}},
    {"DomainEdges", "sqrt(1-x*x)", -10, 10, 1147, 2, false, false,
     {0xbff0000000000000, 0x3ff0000000000000}, {1, 1}},
    {"TouchingBetweenGaps", "log(sin(x))", -10, 10, 1399, 3, false, false,
     {0xc012d97c7f359a04, 0x3ff921fb54370381, 0x401f6a7a2958555a}, {2, 2, 2}},
    {"PolesAndRoots", "tan(x)", -10, 10, 1864, 7, false, false,
     {0xc022d97c7f3321d2, 0xc01921fb54442d18, 0xc00921fb54442d18, 0x0000000000000000, 0x400921fb54442d18,
      0x401921fb54442d18, 0x4022d97c7f3321d2}, {1, 1, 1, 1, 1, 1, 1}},
    {"PoleOnly", "1/(x-1)", -10, 10, 1149, 0, false, false,
     {}, {}},
    {"Jumps", "x-int(x)-0.5", -10, 10, 2463, 10, false, false,
     {0x3fe0000000000000, 0x3ff8000000000000, 0x4004000000000000, 0x400c000000000000, 0x4012000000000000,
      0x4016000000000000, 0x401a000000000000, 0x401e000000000000, 0x4021000000000000, 0x4023000000000000}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"FlatNinthPower", "(x-1)^9", -10, 10, 1276, 1, false, false,
     {0x3feffffffffffffe}, {1}},
    {"BandOfNoiseEven", "x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", -10, 10, 1095, 1, false, false,
     {0x3ff199972c44dd54}, {2}},
    {"BandOfNoiseOdd", "x^3-3.3*x^2+3.63*x-1.331", -10, 10, 1098, 1, false, false,
     {0x3ff199998a973e04}, {1}},
    {"EndlessRootsNearZero", "sin(1/x)", -10, 10, 33737, 1087, false, true,
     {0xbfd45f306dc9c883, 0xbfc45f306dc9c883, 0xbfbb2995e7b7b604}, {1, 1, 1}},
    {"BudgetSpent", "sin(10*x)", -1000, 1000, 50000, 3277, true, false,
     {0xc08f3fc064792ade, 0xc08f3d3cfe8a5741, 0xc08f3ab9989b83a2}, {1, 1, 1}},
};

class ReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceTest, GivesTheSameBitsFlagsAndEvaluations) {
    const ReferenceCase &c = GetParam();
    // Allocated once and reused by all rows run in this process, so a row's result must not depend
    // on what an earlier search left in the state.
    static auto state = std::make_unique<AllRootsState>();
    const auto room = static_cast<int32_t>(c.roots.size());
    // One element more than the capacity passed to the search; it keeps its -1 unless the search
    // writes too far. It also gives PoleOnly, with no roots listed, a non-null pointer.
    std::vector<double> roots(c.roots.size() + 1, -1.0);
    std::vector<int32_t> flags(c.roots.size() + 1, -1);
    const AllRootsOutcome outcome = FindAllRoots(*state, EvaluateFormula, const_cast<char *>(c.formula),
                                                 c.xlow, c.xhigh, room, roots.data(), flags.data());
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.evaluations, c.evaluations);
    EXPECT_EQ(outcome.rootCount, c.rootCount);
    EXPECT_EQ(outcome.budgetSpent, c.budgetSpent);
    EXPECT_EQ(outcome.intervalBudgetSpent, c.intervalBudgetSpent);
    for (int32_t i = 0; i < room; ++i) {
        // Comparing bits also tells 0.0 from -0.0, which compare equal as doubles; the middle root
        // of tan(x) must be positive zero.
        EXPECT_EQ(std::bit_cast<uint64_t>(roots[i]), c.roots[i]) << "root " << i << " is " << roots[i];
        EXPECT_EQ(flags[i], c.flags[i]) << "root " << i;
    }
    EXPECT_EQ(roots[room], -1.0) << "wrote past the capacity";
}

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReferenceTest, ::testing::ValuesIn(kReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase> &info) { return info.param.name; });

}  // namespace
