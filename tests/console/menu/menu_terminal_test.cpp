// zerkon-menu on a pseudo terminal in a UTF-8 locale, answered step by step
// as a user would: the screen is cleared, indents are blanks, π and the
// full-width blank typed in UTF-8 reach the library, and the library's box
// for a fatal code is on the terminal before the screen is cleared.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// ---- Input from a file while a terminal is there ---------------------------

struct FileFedRun {
    int exitCode = -1;     // -1 when it did not end by exit
    bool stopped = false;  // stopped by a signal (reading the terminal from the background)
    bool timedOut = false;
    std::string err;       // what it wrote to standard error
    std::string terminal;  // what it wrote to the terminal
};

std::string ReadWhole(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs program as `program < in > out 2> err` typed at a shell on a fresh
// pseudo terminal, which is the session's controlling terminal: in the
// foreground (the program's process group is the terminal's), or with `&`
// (a process group of its own, which is not). Nobody types at the terminal.
FileFedRun RunFedFromFile(const std::string &input, bool background) {
    // Names of this test process alone: CTest runs the foreground and the
    // background case side by side.
    const std::string folder = ::testing::TempDir() + "menu_" + std::to_string(getpid()) + "_";
    const std::string in = folder + "in.txt";
    const std::string out = folder + "out.txt";
    const std::string err = folder + "err.txt";
    std::ofstream(in, std::ios::binary) << input;

    FileFedRun run;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
    std::vector<std::string> strings{ZERKON_MENU_PROGRAM, "LC_ALL=C.UTF-8"};
    char *argv[] = {strings[0].data(), nullptr};
    char *envp[] = {strings[1].data(), nullptr};

    const pid_t shell = fork();
    if (shell == 0) {
        // The shell: leader of a new session with the terminal as its
        // controlling terminal, in the terminal's foreground group.
        close(master);
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(120);
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inFd < 0 || outFd < 0 || errFd < 0) _exit(121);
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (!background) {
            execve(argv[0], argv, envp);
            _exit(127);
        }
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            execve(argv[0], argv, envp);
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        waitpid(job, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            kill(job, SIGKILL);
            _exit(125);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
    }
    close(slave);

    // Keep the terminal drained until the shell ends, for at most 10 s.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        bool drained = false;
        if (poll(&fd, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) run.terminal.append(buffer, static_cast<size_t>(n));
            drained = n > 0;
        }
        if (waitpid(shell, &status, WNOHANG) == shell) break;
        // A terminal nobody holds any more reports a hang-up at once.
        if (!drained) usleep(5000);
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(shell, SIGKILL);
            waitpid(shell, &status, 0);
            break;
        }
    }
    close(master);
    if (!run.timedOut && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.stopped = background && run.exitCode == 125;
    }
    run.err = ReadWhole(err);
    for (const std::string &path : {in, out, err}) std::remove(path.c_str());
    return run;
}

class FileFedMenuTest : public ::testing::TestWithParam<bool> {};

// With its input from a file, the menu is not interactive even where a
// terminal is its controlling terminal: the library's box for a fatal code
// goes to standard error and does not wait, neither stopping a background
// job (SIGTTIN) nor waiting in the foreground for an Enter that never comes.
TEST_P(FileFedMenuTest, FatalBoxGoesToStandardErrorWithoutWaiting) {
    const FileFedRun run = RunFedFromFile("1\n\n\n4\n", GetParam());
    EXPECT_FALSE(run.timedOut) << "the box waited for Enter";
    EXPECT_FALSE(run.stopped) << "the box read the terminal from the background";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("エラーコード＝109"), std::string::npos) << run.err;
    EXPECT_EQ(run.terminal.find("エラーコード"), std::string::npos) << run.terminal;
}

INSTANTIATE_TEST_SUITE_P(Jobs, FileFedMenuTest, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Background" : "Foreground"); });

}  // namespace
}  // namespace zerkon::testing
