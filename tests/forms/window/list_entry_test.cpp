#include "list_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zerkon::window::ListFileLine;

struct LineCase {
    const char *name;
    std::string entry;
    std::string line;
};
void PrintTo(const LineCase &row, std::ostream *out) { *out << row.name; }

class ListLine : public testing::TestWithParam<LineCase> {};

TEST_P(ListLine, IsWrittenSoThatItReadsBackAsItself) { EXPECT_EQ(ListFileLine(GetParam().entry), GetParam().line); }

INSTANTIATE_TEST_SUITE_P(
    Table, ListLine,
    testing::Values(
        // As it stands: what the reader gives back unchanged.
        LineCase{"Plain", "x^3-3*x+1", "x^3-3*x+1"}, LineCase{"Empty", "", ""},
        LineCase{"InnerBlanks", "x ^ 2 - 2", "x ^ 2 - 2"}, LineCase{"QuoteInside", "a\"b", "a\"b"},
        LineCase{"CodePage932", "\x83\xce*x", "\x83\xce*x"},  // π*x
        LineCase{"FullWidthBlankAtEnds", "\x81\x40x\x81\x40", "\x81\x40x\x81\x40"},
        LineCase{"TabAtStart", "\tx", "\tx"},
        // Between double quotes: what the reader would cut or trim.
        LineCase{"Comma", "a,b", "\"a,b\""}, LineCase{"Colon", "a:b", "\"a:b\""},
        LineCase{"LeadingBlank", " x", "\" x\""}, LineCase{"TrailingBlank", "x ", "\"x \""},
        LineCase{"OnlyBlanks", "   ", "\"   \""}, LineCase{"CarriageReturn", "a\rb", "\"a\rb\""},
        // A double quote cannot stand between double quotes: it is dropped.
        LineCase{"LeadingQuote", "\"x", "\"x\""}, LineCase{"QuoteAndComma", "f(\"a,b\")", "\"f(a,b)\""},
        LineCase{"OnlyQuotes", "\"\"", "\"\""}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

}  // namespace
