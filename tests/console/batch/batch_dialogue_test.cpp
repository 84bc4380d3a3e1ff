// zerkon-batch run through pipes: its whole screen and its wait for Enter.
#include <ostream>
#include <gtest/gtest.h>
#include <string>

#include "expected_screens.h"
#include "program_run.h"

namespace zerkon::testing {
namespace {

std::string BatchScreen(Screen screen) {
    return Clear(screen) + "方程式    ＝ x^3-3*x+1\n復帰コード＝ 0\n\n" +
           RootLines(screen, {"-1.87938", "0.347304", "1.53207"}) + kPause;
}

struct BatchRun {
    const char *name;
    std::string input;
};

// Test listings name the row, not its bytes.
void PrintTo(const BatchRun &row, std::ostream *os) { *os << row.name; }

class BatchDialogueTest : public ::testing::TestWithParam<BatchRun> {};

// Whatever arrives at the pause (a newline, more text, or the end of
// input), the program shows its screen once and ends.
TEST_P(BatchDialogueTest, ShowsTheRootsAndEnds) {
    const PipedRun run = RunPiped(ZERKON_BATCH_PROGRAM, GetParam().input);
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, BatchScreen(Screen::Pipe));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, BatchDialogueTest,
                         ::testing::Values(BatchRun{"Enter", "\n"},
                                           BatchRun{"SeveralLines", "12\n3\n"},
                                           BatchRun{"EndOfInput", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BatchTerminalTest, ClearsAndIndentsWithBlanksThenWaitsForEnter) {
    TerminalRun run(ZERKON_BATCH_PROGRAM, {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(run.WaitFor(kPause)) << run.Transcript();
    run.Type("\n");
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_EQ(run.Transcript(), BatchScreen(Screen::Terminal));
}

}  // namespace
}  // namespace zerkon::testing
