// The compiler: balance, pairing, levels and its codes.
#include <vector>

#include "engine_test_support.h"

namespace ostrel::test {
namespace {

// Runs each formula through CopyFormula, NormaliseFormula and CompileFormula, in that order, and
// checks the resulting code. For formulas that compile, it also compares the recorded parenthesis
// pairs, one by one and in order, and the highest level.
struct CompileRow {
    const char *name;
    const char *formula;
    int code;
    std::vector<engine::Pair> pairs;
    int maxLevel;
};

std::ostream &operator<<(std::ostream &os, const CompileRow &row) { return os << row.formula; }

// Pairs are listed as they close, with zero-based positions. A pair with none inside has level 1,
// an enclosing one a higher level: in "((x))*(y)" the inner pair 1-3 has level 1, the outer 0-4
// level 2, and 6-8 level 1 again.
const CompileRow kCompileRows[] = {
    {"NoParentheses", "x+1", 0, {}, 0},
    {"SampleFormula", "y-sin(x+1)-x/2", 0, {{5, 9, 1}}, 1},
    {"OrderOfClosing", "((x))*(y)", 0, {{1, 3, 1}, {0, 4, 2}, {6, 8, 1}}, 2},
    {"SiblingsOfDifferentLevels", "sin((x))+(y)", 0, {{4, 6, 1}, {3, 7, 2}, {9, 11, 1}}, 2},
    {"UnclosedOpening", "(x", 103, {}, 0},
    {"ExtraClosing", "(x))", 102, {}, 0},
    {"ClosingBeforeOpening", "x)(", 102, {}, 0},
    {"MissingOpeningDecidedFirst", ")x(", 102, {}, 0},
    {"EmptyPair", "()", 104, {}, 0},
    {"EmptyFunctionPair", "sin()", 104, {}, 0},
    {"EmptyText", "", 104, {}, 0},
};

class CompileTest : public EngineTableTest<CompileRow> {};

TEST_P(CompileTest, PairsAndLevels) {
    const CompileRow &row = GetParam();
    engine::CopyFormula(row.formula);
    engine::NormaliseFormula();
    // A code left by normalising would otherwise be mistaken for the compiler's.
    ASSERT_EQ(engine::engineState.returnCode, 0);
    engine::CompileFormula();
    const engine::EngineState &st = engine::engineState;
    ASSERT_EQ(st.returnCode, row.code);
    // Rows with an error code leave pairs and level unchecked; their values are only fillers.
    if (row.code != 0) return;
    ASSERT_EQ(st.pairCount, static_cast<int16_t>(row.pairs.size()));
    for (size_t i = 0; i < row.pairs.size(); ++i) {
        EXPECT_EQ(st.pairs[i].open, row.pairs[i].open) << "pair " << i;
        EXPECT_EQ(st.pairs[i].close, row.pairs[i].close) << "pair " << i;
        EXPECT_EQ(st.pairs[i].level, row.pairs[i].level) << "pair " << i;
    }
    EXPECT_EQ(st.maxLevel, row.maxLevel);
}

INSTANTIATE_TEST_SUITE_P(Rows, CompileTest, ::testing::ValuesIn(kCompileRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::test
