// Every fixed table of the engine at its limit and one past it: the formula
// text (999 bytes, also after π has grown it), 256 pairs of parentheses,
// 300 computed values and a 43-character literal. Past a limit the call
// ends with its own fatal code and box, never beyond the table.
#include <cmath>
#include <string>

#include "engine_test_support.h"

namespace ostrel::test {
namespace {

std::string Repeat(const std::string &piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// "x" and blanks up to length bytes: one value, whatever the length.
std::string PaddedFormula(int length) { return "x" + std::string(static_cast<size_t>(length - 1), ' '); }

// terms π joined by "+", then "+" and a literal of digits: 7 * terms +
// digits bytes once each π has become "3.1416".
std::string PiFormula(int terms, int digits) {
    return Repeat(Cp932("π+"), terms) + "1" + std::string(static_cast<size_t>(digits - 1), '0');
}

// count ones joined by "+": count - 1 values.
std::string SumOfOnes(int count) { return "1" + Repeat("+1", count - 1); }

std::string Nested(int pairs) { return Repeat("(", pairs) + "x" + Repeat(")", pairs); }

struct LimitRow {
    const char *name;
    std::string formula;
    int code;
    ExpectedValue value;
};

std::ostream &operator<<(std::ostream &os, const LimitRow &row) { return os << row.name; }

const LimitRow kLimitRows[] = {
    {"FormulaOf999Bytes", PaddedFormula(999), 0, 7.0},
    {"FormulaOf1000Bytes", PaddedFormula(1000), 111, kNoValue},
    {"FormulaMuchTooLong", PaddedFormula(5000), 111, kNoValue},
    {"PiGrowsTo999Bytes", PiFormula(140, 19), 0, 140 * 3.1416 + 1e18},
    {"PiGrowsTo1000Bytes", PiFormula(140, 20), 111, kNoValue},
    {"Pairs256", Nested(256), 0, 7.0},
    {"Pairs257", Nested(257), 112, kNoValue},
    {"Values300", SumOfOnes(301), 0, 301.0},
    {"Values301", SumOfOnes(302), 113, kNoValue},
    {"LiteralOf43OnTheRight", "0+" + std::string(43, '9'), 0, 1e43},
    {"LiteralOf44OnTheRight", "0+" + std::string(44, '9'), 114, kNoValue},
    {"LiteralOf43OnTheLeft", std::string(43, '9') + "+0", 0, 1e43},
    {"LiteralOf44OnTheLeft", std::string(44, '9') + "+0", 114, kNoValue},
    {"LiteralOf43Alone", "1" + std::string(42, '0'), 0, 1e42},
    {"LiteralOf44Alone", "1" + std::string(43, '0'), 114, kNoValue},
    {"DecimalLiteralOf44", "0." + std::string(42, '5'), 114, kNoValue},
};

class LimitTest : public EngineTableTest<LimitRow> {};

TEST_P(LimitTest, AtAndPastTheLimit) {
    const LimitRow &row = GetParam();
    double value = -12345.0;
    EXPECT_EQ(Num_Form_CalcA(row.formula.c_str(), 7, 0, 0, &value), row.code);
    if (row.value) {
        EXPECT_DOUBLE_EQ(value, *row.value);
        ExpectBoxes(kNoBox);
    } else {
        EXPECT_EQ(value, -12345.0);
        ExpectBoxes(FatalBox(row.code));
    }
    // The same verdict without the cache.
    recordedBoxes.clear();
    double xyzr[4] = {7, 0, 0, -12345.0};
    EXPECT_EQ(Num_Form_Calc1(row.formula.c_str(), xyzr), row.code);
}

INSTANTIATE_TEST_SUITE_P(Rows, LimitTest, ::testing::ValuesIn(kLimitRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A formula past 999 bytes keeps its first 999 bytes, terminated.
TEST_F(EngineTest, LongFormulaIsCutAtTheBuffer) {
    engine::CopyFormula(PaddedFormula(1500).c_str());
    EXPECT_EQ(engine::engineState.returnCode, 111);
    EXPECT_EQ(std::string(engine::engineState.formula), PaddedFormula(999));
}

// π growth past the buffer leaves the text as it was before the replacement.
TEST_F(EngineTest, PiGrowthPastTheBufferStopsNormalisation) {
    engine::CopyFormula(PiFormula(140, 20).c_str());
    engine::NormaliseFormula();
    EXPECT_EQ(engine::engineState.returnCode, 111);
    EXPECT_EQ(std::string(engine::engineState.formula), PiFormula(140, 20));
}

}  // namespace
}  // namespace ostrel::test
