#include "list_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        LineCase{"LineFeed", "a\nb", "\"a\nb\""},
        // A double quote cannot stand between double quotes: it is dropped.
        LineCase{"LeadingQuote", "\"x", "\"x\""}, LineCase{"QuoteAndComma", "f(\"a,b\")", "\"f(a,b)\""},
        LineCase{"OnlyQuotes", "\"\"", "\"\""}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

using zerkon::window::MergeEntries;
using Entries = std::vector<std::string>;

struct MergeCase {
    const char *name;
    Entries loaded;   // what this program read at start
    Entries current;  // its list at the end
    Entries onDisk;   // the file at the end, as another program left it
    Entries merged;
};
void PrintTo(const MergeCase &row, std::ostream *out) { *out << row.name; }

class ListMerge : public testing::TestWithParam<MergeCase> {};

// Nothing either program added is lost; what one deleted stays deleted.
TEST_P(ListMerge, KeepsWhatEveryProgramAdded) {
    const MergeCase &row = GetParam();
    EXPECT_EQ(MergeEntries(row.loaded, row.current, row.onDisk), row.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListMerge,
    testing::Values(MergeCase{"AloneUnchanged", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}},
                    MergeCase{"AloneAdded", {"a"}, {"a", "c"}, {"a"}, {"a", "c"}},
                    MergeCase{"AloneDeleted", {"a", "b"}, {"b"}, {"a", "b"}, {"b"}},
                    MergeCase{"BothAdded", {"a"}, {"a", "c"}, {"a", "b"}, {"a", "b", "c"}},
                    MergeCase{"BothAddedTheSame", {"a"}, {"a", "c"}, {"a", "c"}, {"a", "c"}},
                    MergeCase{"DeletedWhatTheOtherAddedTo", {"a", "b"}, {"b"}, {"a", "b", "c"}, {"b", "c"}},
                    MergeCase{"OtherDeleted", {"a", "b"}, {"a", "b", "c"}, {"b"}, {"b", "c"}},
                    MergeCase{"BothDeletedTheSame", {"a", "b"}, {"b"}, {"b"}, {"b"}},
                    MergeCase{"FileGone", {"a"}, {"a", "c"}, {}, {"c"}},
                    MergeCase{"OneOfTwoEqualDeleted", {"a", "a"}, {"a"}, {"a", "a", "b"}, {"a", "b"}},
                    MergeCase{"BytesCompared", {"\x80"}, {"\x80", "?"}, {"\x80"}, {"\x80", "?"}}),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

}  // namespace
