// zerkon-menu on a pseudo terminal in a UTF-8 locale, answered step by step
// as a user would: the screen is cleared, indents are blanks, π and the
// full-width blank typed in UTF-8 reach the library, and the library's box
// for a fatal code is on the terminal before the screen is cleared.
#include <gtest/gtest.h>
#include <string>

#include "expected_screens.h"
#include "program_run.h"

namespace zerkon::testing {
namespace {

constexpr Screen T = Screen::Terminal;

TEST(MenuTerminalTest, UserSessionWithPiAndAFatalCode) {
    const std::string equation = "2*x-π　";
    TerminalRun run(ZERKON_MENU_PROGRAM, {"LC_ALL=C.UTF-8"});

    ASSERT_TRUE(run.WaitFor(Menu(T))) << run.Transcript();
    run.Type("1\n");
    ASSERT_TRUE(run.WaitFor(AskEquation(T))) << run.Transcript();
    run.Type(equation + "\n");
    ASSERT_TRUE(run.WaitFor(kPause)) << run.Transcript();
    run.Type("\n");
    ASSERT_TRUE(run.WaitFor(Menu(T, equation))) << run.Transcript();

    // An empty equation: the library's box waits for Enter on the terminal.
    run.Type("1\n");
    ASSERT_TRUE(run.WaitFor(AskEquation(T))) << run.Transcript();
    run.Type("\n");
    ASSERT_TRUE(run.WaitFor("エラーコード＝109")) << run.Transcript();
    run.Type("\n");
    ASSERT_TRUE(run.WaitFor(kPause)) << run.Transcript();
    run.Type("\n");
    ASSERT_TRUE(run.WaitFor(Menu(T, ""))) << run.Transcript();
    run.Type("4\n");
    EXPECT_EQ(run.Finish(), 0);

    const std::string beforeBox = Menu(T) + AskEquation(T) +
                                  MenuResult(T, 0, equation, {"1.5708"}) + Menu(T, equation) +
                                  AskEquation(T) + "\n";
    const std::string afterBox = MenuError(T, 109).substr(1) + Menu(T, "") + Clear(T);
    const std::string &transcript = run.Transcript();
    ASSERT_GE(transcript.size(), beforeBox.size() + afterBox.size());
    EXPECT_EQ(transcript.substr(0, beforeBox.size()), beforeBox);
    EXPECT_EQ(transcript.substr(transcript.size() - afterBox.size()), afterBox);
    const std::string box = transcript.substr(
        beforeBox.size(), transcript.size() - beforeBox.size() - afterBox.size());
    EXPECT_NE(box.find("エラーコード＝109"), std::string::npos) << box;
    EXPECT_EQ(box.find(Clear(T)), std::string::npos) << "the screen was cleared over the box";
}

}  // namespace
}  // namespace zerkon::testing
