#include "forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zerkon::forms::FormatNumber;

struct PatternCase {
    const char *name;
    double value;
    const char *text;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const PatternCase &row, std::ostream *out) { *out << row.name; }


class NumberPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(NumberPattern, WritesTheTenCharacterText) {
    EXPECT_EQ(FormatNumber(GetParam().value, "####.#####"), GetParam().text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Values are written as C literals: the compiler picks the nearest double,
// whose exact expansion decides the rounding.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberPattern,
    testing::Values(
        PatternCase{"OneAndHalf", 1.5, "   1.50000"},
        PatternCase{"MinusQuarter", -0.25, "  -0.25000"},
        PatternCase{"MinusTen", -10.0, " -10.00000"},
        PatternCase{"Zero", 0.0, "   0.00000"},
        PatternCase{"NegativeZeroHasNoSign", -0.0, "   0.00000"},
        // 0.015625 is exact in binary: a true half goes away from zero.
        PatternCase{"ExactHalfGoesUp", 0.015625, "   0.01563"},
        PatternCase{"ExactHalfNegativeGoesDown", -0.015625, "  -0.01563"},
        // The nearest double to 2.000005 lies just below it.
        PatternCase{"JustBelowHalfGoesDown", 2.000005, "   2.00000"},
        // ... to 1.000005 just above it.
        PatternCase{"JustAboveHalfGoesUp", 1.000005, "   1.00001"},
        PatternCase{"CarryIntoIntegerPart", 9.999995, "  10.00000"},
        PatternCase{"NoCarryJustBelow", 0.999995, "   0.99999"},
        PatternCase{"SmallPositiveRoundsUp", 5e-06, "   0.00001"},
        PatternCase{"SmallNegativeRoundsAway", -5e-06, "  -0.00001"},
        PatternCase{"NegativeRoundingToZeroKeepsSign", -0.000004, "  -0.00000"},
        PatternCase{"PositiveRoundingToZero", 0.000004, "   0.00000"},
        PatternCase{"FourIntegerDigits", 1234.5, "1234.50000"},
        PatternCase{"RoundsUpToFourDigits", 999.999995, "1000.00000"},
        PatternCase{"LargestNegativeThatFits", -999.99999, "-999.99999"},
        PatternCase{"LargestThatFits", 9999.99999, "9999.99999"},
        // From here on the value needs more than four positions.
        PatternCase{"RoundsUpToFiveDigits", 9999.999995, "%9999.999995"},
        PatternCase{"TenThousand", 10000.0, "%10000"},
        PatternCase{"FiveDigitsWithFraction", 12345.678, "%12345.678"},
        PatternCase{"NegativeRoundsUpToFourDigits", -999.999995, "%-999.999995"},
        PatternCase{"MinusThousand", -1000.0, "%-1000"},
        PatternCase{"Huge", 1e300, "%1e+300"},
        PatternCase{"Infinity", kInf, "%inf"},
        PatternCase{"MinusInfinity", -kInf, "%-inf"},
        PatternCase{"Tiny", 5e-324, "   0.00000"},
        PatternCase{"RootOfCubic", 2.0 * std::cos(160.0 * M_PI / 180.0), "  -1.87939"}),
    [](const testing::TestParamInfo<PatternCase> &info) { return std::string(info.param.name); });

TEST(NumberPatternShapes, OtherCountsOfPositions) {
    EXPECT_EQ(FormatNumber(1.235, "##.##"), " 1.24");  // 1.235 is above the half in binary
    EXPECT_EQ(FormatNumber(-2.5, "###"), " -3");
    EXPECT_EQ(FormatNumber(0.125, "#.#"), "0.1");
}

TEST(NumberPatternShapes, PatternOfAnotherShapeGivesThePlainForm) {
    EXPECT_EQ(FormatNumber(1.5, "abc"), "%1.5");
    EXPECT_EQ(FormatNumber(1.5, ""), "%1.5");
    EXPECT_EQ(FormatNumber(1.5, "#."), "%1.5");
    EXPECT_EQ(FormatNumber(1.5, std::string(40, '#')), "%1.5");
}

TEST(NumberPatternShapes, NotANumberNeverCrashes) {
    const std::string text = FormatNumber(std::nan(""), "####.#####");
    EXPECT_EQ(text.front(), '%');
}

}  // namespace
