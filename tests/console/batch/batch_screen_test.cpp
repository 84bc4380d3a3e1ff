// The batch solver's result screen for every kind of return code; the real
// program (batch_dialogue_test) can only meet the success of its built-in
// equation.
#include <ostream>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "batch.h"
#include "expected_screens.h"

namespace zerkon::batch {
namespace {

using zerkon::testing::Indent;
using zerkon::testing::Screen;

struct ResultRow {
    const char *name;
    std::int32_t returnCode;
    std::int32_t rootCount;
    std::string expected;  // after the equation and return code lines
};

// Test listings name the row, not its bytes.
void PrintTo(const ResultRow &row, std::ostream *os) { *os << row.name; }

const double kRoots[console::kRootArraySize] = {-1.5, 0.25, 1e-6, 4, 5, 6, 7, 8, 9, 10, 11, 12};

std::string Screen12Roots() {
    std::string text = "解の数 ＝ 50\n";
    for (const char *root : {"-1.5", "0.25", "1e-006", "4", "5", "6", "7", "8", "9", "10", "11",
                             "12"})
        text += Indent(Screen::Pipe, 4) + "Ｘ ＝ " + root + "\n";
    return text;
}

class BatchScreenTest : public ::testing::TestWithParam<ResultRow> {};

TEST_P(BatchScreenTest, WholeScreen) {
    char *buffer = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    const console::Console console{stdin, out, false};
    WriteResultScreen(console, "x^3-3*x+1", GetParam().returnCode, GetParam().rootCount, kRoots);
    std::fclose(out);
    const std::string written(buffer, size);
    std::free(buffer);
    EXPECT_EQ(written, "方程式    ＝ x^3-3*x+1\n復帰コード＝ " +
                           std::to_string(GetParam().returnCode) + "\n\n" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, BatchScreenTest,
    ::testing::Values(
        ResultRow{"Success", 0, 3,
                  "解の数 ＝ 3\n" + Indent(Screen::Pipe, 4) + "Ｘ ＝ -1.5\n" +
                      Indent(Screen::Pipe, 4) + "Ｘ ＝ 0.25\n" + Indent(Screen::Pipe, 4) +
                      "Ｘ ＝ 1e-006\n"},
        ResultRow{"NoRoot", 0, 0,
                  "解の数 ＝ 0\n"
                  "解の数が０です。ループ回数を増やすか、Ｘの上下限値を調節して下さい。\n"},
        // Unlike the menu, a warning hides the roots.
        ResultRow{"WarningHidesRoots", 10, 1, zerkon::testing::kErrorLine},
        ResultRow{"Fatal", 109, 0, zerkon::testing::kErrorLine},
        ResultRow{"NegativeCode", -1, 0, zerkon::testing::kErrorLine},
        // A count beyond the root array lists only what the array holds.
        ResultRow{"CountBeyondTheArray", 0, 50, Screen12Roots()}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zerkon::batch
