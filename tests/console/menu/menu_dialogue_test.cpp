// zerkon-menu run through pipes, as from a script: whole transcripts of the
// dialogues, compared byte for byte. Without a locale the program writes
// UTF-8, and with no controlling terminal the library's message box goes to
// standard error without waiting.
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "expected_screens.h"
#include "program_run.h"

namespace zerkon::testing {
namespace {

constexpr Screen P = Screen::Pipe;

const std::string kCubic = "x^3-3*x+1";
// The refined points where the residual fell to 0.006 or below, not the
// exact roots (-1.87939, 0.347296, 1.53209).
const std::vector<std::string> kCubicRoots = {"-1.87938", "0.347304", "1.53207"};
const std::vector<std::string> kDefaultRoots = {"-0.285726", "-0.176307", "0.176307", "0.285726"};

// 47 blanks and "23": both digits among the 49 bytes kept.
const std::string kEntry49Digits23 = std::string(47, ' ') + "23";
// 48 blanks, "2" and "3": the 50th byte, "3", is cut off.
const std::string kEntry50Chars = std::string(48, ' ') + "23";
// 999 bytes kept; the "-5" beyond them is cut off.
const std::string kEquation999 = "x-1" + std::string(996, ' ');

struct Dialogue {
    const char *name;
    std::string input;
    std::string expected;
    int boxCode = 0;  // the fatal code whose box must appear, 0 for none
};

// Test listings name the row, not its bytes.
void PrintTo(const Dialogue &row, std::ostream *os) { *os << row.name; }

class MenuDialogueTest : public ::testing::TestWithParam<Dialogue> {};

TEST_P(MenuDialogueTest, WholeTranscript) {
    const PipedRun run = RunPiped(ZERKON_MENU_PROGRAM, GetParam().input);
    ASSERT_FALSE(run.timedOut) << "the program hung; output so far:\n" << run.out;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, GetParam().expected);
    if (GetParam().boxCode == 0) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find("エラーコード＝" + std::to_string(GetParam().boxCode)),
                  std::string::npos)
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MenuDialogueTest,
    ::testing::Values(
        Dialogue{"FirstMenuThenEnd", "4\n", Menu(P)},
        Dialogue{"EquationEntryRunsTheSearch", "1\n" + kCubic + "\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, kCubic, kCubicRoots) +
                     Menu(P, kCubic)},
        Dialogue{"RunWithTheDefaults", "2\n\n4\n",
                 Menu(P) + MenuResult(P, 0, kDefaultEquation, kDefaultRoots) + Menu(P)},
        Dialogue{"BoundsEntryRunsTheSearch", "1\n" + kCubic + "\n\n3\n1e-5\n2\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, kCubic, kCubicRoots) +
                     Menu(P, kCubic) + AskBounds(P) +
                     MenuResult(P, 0, kCubic, {"0.347304", "1.53207"}) +
                     Menu(P, kCubic, "1e-005", "2")},
        Dialogue{"EmptyEquationIsFatal", "1\n\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuError(P, 109) + Menu(P, ""), 109},
        Dialogue{"EqualBoundsAreFatal", "3\n1\n1\n\n4\n",
                 Menu(P) + AskBounds(P) + MenuError(P, 101) + Menu(P, kDefaultEquation, "1", "1"),
                 101},
        Dialogue{"UnknownCharacterIsFatal", "1\nx+@\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuError(P, 100) + Menu(P, "x+@"), 100},
        // The search ends on a point beyond the upper bound where the
        // square root has no value: a warning, and the roots are listed.
        Dialogue{"WarningStillListsTheRoots", "1\nsqrt(9.995-x)-1\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 10, "sqrt(9.995-x)-1", {"8.99499"}) +
                     Menu(P, "sqrt(9.995-x)-1")},
        Dialogue{"NoRoot", "1\nx^2+1\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, "x^2+1", {}) + Menu(P, "x^2+1")},
        // The pause takes the "1"; the "2" left on the line is the next
        // menu entry, so the search runs again at once.
        Dialogue{"PauseTakesOneCharacter", "1\n" + kCubic + "\n12\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, kCubic, kCubicRoots) +
                     Menu(P, kCubic) + MenuResult(P, 0, kCubic, kCubicRoots) + Menu(P, kCubic)},
        Dialogue{"OtherEntriesIgnoredSilently",
                 "0\n5\n-3\nabc\n\n65536\n" + kEntry49Digits23 + "\n2.9\n\n4\n",
                 Menu(P) + MenuResult(P, 0, kDefaultEquation, kDefaultRoots) + Menu(P)},
        Dialogue{"LowSixteenBitsSelect", "65538\n\n4\n",
                 Menu(P) + MenuResult(P, 0, kDefaultEquation, kDefaultRoots) + Menu(P)},
        Dialogue{"LongEntryKeeps49Bytes", kEntry50Chars + "\n\n4\n",
                 Menu(P) + MenuResult(P, 0, kDefaultEquation, kDefaultRoots) + Menu(P)},
        Dialogue{"LongEquationKeeps999Bytes", "1\n" + kEquation999 + "-5\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, kEquation999, {"1"}) +
                     Menu(P, kEquation999)},
        Dialogue{"PiAndFullWidthBlankTyped", "1\n2*x-π　\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, "2*x-π　", {"1.5708"}) +
                     Menu(P, "2*x-π　")},
        // A character without a code page 932 form reaches the library as
        // "?" bytes, which it rejects.
        Dialogue{"CharacterWithoutCodePage932Form", "1\nx-\xF0\x9F\x98\x80\n\n4\n",
                 Menu(P) + AskEquation(P) + MenuError(P, 100) + Menu(P, "x-????"), 100}),
    [](const auto &info) { return std::string(info.param.name); });

// The end of standard input ends the program wherever it waits.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, MenuDialogueTest,
    ::testing::Values(
        Dialogue{"AtTheMenu", "", Menu(P)},
        Dialogue{"AfterAnIgnoredEntry", "abc\n", Menu(P)},
        Dialogue{"InTheEquationEntry", "1\n", Menu(P) + AskEquation(P)},
        Dialogue{"InTheBoundEntries", "3\n-1\n", Menu(P) + AskBounds(P)},
        Dialogue{"AtThePause", "2\n",
                 Menu(P) + MenuResult(P, 0, kDefaultEquation, kDefaultRoots)},
        Dialogue{"LastLineWithoutNewline", "1\n" + kCubic,
                 Menu(P) + AskEquation(P) + MenuResult(P, 0, kCubic, kCubicRoots)},
        Dialogue{"EndChosenWithoutNewline", "4", Menu(P)}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zerkon::testing
