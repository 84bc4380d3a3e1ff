/*
 * Runs a program as a child process and collects its output until it ends or a deadline on the
 * monotonic clock passes. RunPiped does this in one call, with poll serving three pipes together
 * so that neither side gets stuck on a full one. TerminalRun keeps the child between calls:
 * WaitFor and Finish read through ReadSome into one transcript and share the deadline set at
 * construction. A child that Finish has not reaped is killed by the destructor.
 */
#include "program_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

namespace zerkon::testing {

namespace {

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The result stops at 0 because poll takes a negative timeout as no limit.
int RemainingMs(long long deadline) {
    return static_cast<int>(std::max(0LL, deadline - NowMs()));
}

// The given environment, plus the sanitizers' options of the test run so
// that a sanitized program reports the same way.
std::vector<std::string> ChildEnvironment(const std::vector<std::string> &environment) {
    std::vector<std::string> result = environment;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char *value = std::getenv(name)) result.push_back(std::string(name) + "=" + value);
    }
    return result;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// the program has been started.
std::vector<char *> Pointers(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (std::string &s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends what fd has to give; false at its end (or on an error).
bool Drain(int fd, std::string &into) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // An interrupted read, or one with nothing available yet, counts as still open, so the caller
    // tries again. A read of 0 bytes is the end.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

PipedRun RunPiped(const std::string &program, std::string_view input,
                  const std::vector<std::string> &environment) {
    return RunPiped(std::vector<std::string>{program}, input, environment);
}

PipedRun RunPiped(const std::vector<std::string> &command, std::string_view input,
                  const std::vector<std::string> &environment) {
    const std::string &program = command.at(0);
    // Writing to a program that has closed its input then fails with EPIPE instead of ending the
    // test process. The setting stays in force after the call.
    std::signal(SIGPIPE, SIG_IGN);
    PipedRun run;
    int in[2], out[2], err[2];
    // Without close-on-exec the program would inherit the write end of its own input and never see
    // that input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
    // program.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A new session has no controlling terminal: the library's message
    // box then goes to standard error and does not wait.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStrings = command;
    std::vector<std::string> envStrings = ChildEnvironment(environment);
    std::vector<char *> argv = Pointers(argStrings);
    std::vector<char *> envp = Pointers(envStrings);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The program's ends must be closed here, or the reads below would never reach the end of its
    // output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return run;
    }

    // A blocking write could wait on a full pipe while the program itself waits for its output to
    // be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const long long deadline = NowMs() + kRunSeconds * 1000LL;
    size_t written = 0;
    int inFd = in[1];
    int outFd = out[0];
    int errFd = err[0];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    // The loop runs until both outputs are closed. A descriptor of -1 is skipped by poll, so
    // finished streams can keep their place in the array.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        const int ready = poll(fds, 3, RemainingMs(deadline));
        // The second test stops a program that keeps writing, for which poll would never time out.
        if (ready == 0 || RemainingMs(deadline) == 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (ready < 0) continue;
        if (inFd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            // One write may take part of the input: if 65536 of 100000 bytes fit, the next pass
            // sends from there. An error such as EPIPE gives up the rest but still collects the
            // output.
            if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                close(inFd);
                inFd = -1;
            }
        }
        if (outFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Drain(outFd, run.out)) {
            close(outFd);
            outFd = -1;
        }
        if (errFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !Drain(errFd, run.err)) {
            close(errFd);
            errFd = -1;
        }
    }
    // The input can still be open here if the program closed its outputs without reading
    // everything.
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0) close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut) run.exitCode = ExitCodeOf(status);
    return run;
}

TerminalRun::TerminalRun(const std::string &program, const std::vector<std::string> &environment)
    : deadline_(NowMs() + kRunSeconds * 1000LL) {
    int slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    termios mode{};
    tcgetattr(slave, &mode);
    // Line mode (ICANON) is left as it was. Where it is on, as by default, typed text reaches the
    // program once a newline follows.
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &mode);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    std::vector<std::string> argStrings{program};
    std::vector<std::string> envStrings = ChildEnvironment(environment);
    // The arrays are built before the fork, so the child has nothing left to allocate before
    // execve.
    std::vector<char *> argv = Pointers(argStrings);
    std::vector<char *> envp = Pointers(envStrings);
    pid_ = fork();
    if (pid_ == 0) {
        // login_tty: new session, the terminal as controlling terminal and
        // as the three standard streams.
        if (login_tty(slave) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        // _exit leaves out the exit handlers and stream buffers copied from the test process.
        // Finish reports this 127, or the 126 above, like any exit code.
        _exit(127);
    }
    // If this copy stayed open, reading the master would not report the program's end.
    close(slave);
}

TerminalRun::~TerminalRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

bool TerminalRun::ReadSome(int timeoutMs) {
    if (master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    // Once the program has ended the terminal reports an error (EIO).
    return Drain(master_, transcript_);
}

bool TerminalRun::WaitFor(std::string_view marker) {
    for (;;) {
        // The search starts after the last match and comes before any reading, so text already
        // received counts even when time is up. In "ab> cd> " the marker "> " is found at 2, which
        // sets seen_ to 4, and then at 6.
        const size_t found = transcript_.find(marker, seen_);
        if (found != std::string::npos) {
            seen_ = found + marker.size();
            return true;
        }
        const int remaining = RemainingMs(deadline_);
        if (remaining == 0 || !ReadSome(remaining)) return false;
    }
}

void TerminalRun::Type(std::string_view text) {
    if (master_ < 0) return;
    (void)!write(master_, text.data(), text.size());
}

int TerminalRun::Finish() {
    if (pid_ <= 0) return -1;
    // Output is read to its end first, since a program blocked on a full terminal could not exit.
    // The stream may close slightly before the process ends, hence the polling after it.
    while (RemainingMs(deadline_) > 0 && ReadSome(RemainingMs(deadline_))) {
    }
    int status = 0;
    pid_t ended = waitpid(pid_, &status, WNOHANG);
    while (ended == 0 && RemainingMs(deadline_) > 0) {
        usleep(10000);
        ended = waitpid(pid_, &status, WNOHANG);
    }
    if (ended != pid_) return -1;  // the destructor kills it
    // A reaped pid may be given to another process, so it is forgotten here and the destructor
    // does not signal it.
    pid_ = -1;
    return ExitCodeOf(status);
}

}  // namespace zerkon::testing
