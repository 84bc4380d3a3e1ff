/*
 * Checks how BoundValue turns the text of a bound into a double: it skips leading blanks, reads as
 * far as the text forms a number, ignores the rest, and gives 0 when there is no number. One table
 * covers the decimal, hexadecimal and octal forms, the places where reading stops and the limits
 * of a double. A separate test repeats the reading under a locale with a decimal comma. The
 * comparisons are exact, without a tolerance.
 */
#include "bound_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <string>

namespace {

using zerkon::window::BoundValue;

struct BoundCase {
    const char *name;
    std::string text;
    double value;
};
void PrintTo(const BoundCase &row, std::ostream *out) { *out << row.name; }

class BoundText : public testing::TestWithParam<BoundCase> {};

TEST_P(BoundText, ReadsItsNumber) { EXPECT_EQ(BoundValue(GetParam().text), GetParam().value); }

// Close to 1e400, while the largest double is about 1.8e308.
const std::string kManyNines(400, '9');
// 300 digits of 4 bits make 1200 bits, beyond the 1024 that a double's exponent reaches.
const std::string kManyHexDigits = "&H" + std::string(300, 'F');

// "&O178" stops at the 8 and gives 1*8+7 = 15; "1D2" takes D as an exponent letter and gives 100.
// NulFirst splits its literal because "\05" would be a single octal escape, and passes the length
// 2 because the text starts with a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, BoundText,
    testing::Values(
        // Plain numbers.
        BoundCase{"Integer", "10", 10.0}, BoundCase{"Negative", "-10", -10.0}, BoundCase{"PlusSign", "+7", 7.0},
        BoundCase{"Decimal", "2.5", 2.5}, BoundCase{"PointFirst", ".5", 0.5}, BoundCase{"PointLast", "3.", 3.0},
        BoundCase{"NegativePointFirst", "-.25", -0.25}, BoundCase{"Exponent", "1.5E3", 1500.0},
        BoundCase{"LowerExponent", "2e-2", 0.02}, BoundCase{"DoubleExponentLetter", "1D2", 100.0},
        BoundCase{"ExponentSign", "1e+2", 100.0},
        // Hexadecimal and octal.
        BoundCase{"Hex", "&H10", 16.0}, BoundCase{"HexLowerCase", "&hff", 255.0}, BoundCase{"Octal", "&O17", 15.0},
        BoundCase{"OctalLowerCase", "&o7", 7.0}, BoundCase{"OctalStopsAtEight", "&O178", 15.0},
        BoundCase{"HexStopsAtLetter", "&H1G", 1.0}, BoundCase{"HexWithoutDigits", "&H", 0.0},
        BoundCase{"AmpersandAlone", "&", 0.0}, BoundCase{"AmpersandOtherLetter", "&X12", 0.0},
        BoundCase{"SignBeforeAmpersand", "-&H10", 0.0},
        // Where the number ends.
        BoundCase{"LeadingBlanks", "   42", 42.0}, BoundCase{"LeadingTab", "\t42", 42.0},
        BoundCase{"EndsAtBlank", "1 2", 1.0}, BoundCase{"EndsAtLetter", "12abc", 12.0},
        BoundCase{"SecondPoint", "1.2.3", 1.2}, BoundCase{"ExponentWithoutDigits", "1e", 1.0},
        BoundCase{"ExponentSignWithoutDigits", "1e-", 1.0}, BoundCase{"TrailingBlanks", "5   ", 5.0},
        // Texts that are not numbers give 0.
        BoundCase{"Empty", "", 0.0}, BoundCase{"Blanks", "    ", 0.0}, BoundCase{"Letters", "abc", 0.0},
        BoundCase{"SignAlone", "-", 0.0}, BoundCase{"PointAlone", ".", 0.0}, BoundCase{"SignPoint", "-.", 0.0},
        BoundCase{"ExponentAlone", "e5", 0.0}, BoundCase{"TwoSigns", "--5", 0.0},
        BoundCase{"FullWidthDigits", "\x82\x50\x82\x4f", 0.0}, BoundCase{"NulFirst", std::string("\0" "5", 2), 0.0},
        // Beyond the range of a double: the largest finite value, or 0.
        BoundCase{"Overflow", "1e400", DBL_MAX}, BoundCase{"NegativeOverflow", "-1e400", -DBL_MAX},
        BoundCase{"ManyDigits", kManyNines, DBL_MAX}, BoundCase{"HexOverflow", kManyHexDigits, DBL_MAX},
        BoundCase{"HugeExponent", "1e99999999999999999999", DBL_MAX}, BoundCase{"Underflow", "1e-400", 0.0}),
    [](const testing::TestParamInfo<BoundCase> &info) { return std::string(info.param.name); });

TEST(BoundTextLocale, ReadsThePointWhateverTheLocale) {
    // A locale whose decimal separator is a comma must not change the
    // reading; where no such locale is installed this still runs in C.
    const char *previous = setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(BoundValue("2.5"), 2.5);
    // Reading stops at the comma, so the rest is dropped and 2 remains, even where the locale
    // would accept 2,5.
    EXPECT_EQ(BoundValue("2,5"), 2.0);
    setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
