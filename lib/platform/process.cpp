// Processes on POSIX: posix_spawn, waitpid, kill; the line is a pair of
// connected local sockets, whose ends close when their process ends or
// replaces its program (they are close-on-exec), and which hang up then.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace ostrel::platform {

namespace {

// The started program's end of its line.
constexpr int kLineDescriptor = 3;

// A program whose line hung up has ended and is reaped at once; one that
// closed its end and goes on is killed after this.
constexpr int64_t kReapLimitMilliseconds = 1000;
constexpr long kReapPauseNanoseconds = 50'000;
// How long a killed program may take to end before it is let go.
constexpr int64_t kKillLimitMilliseconds = 10'000;

// The pace of waits (Pace): giving the processor up while young, then
// sleeping in steps.
constexpr int64_t kYoungNanoseconds = 100'000;
constexpr long kFirstSleepNanoseconds = 20'000;
constexpr long kLongestSleepNanoseconds = 1'000'000;

bool forcedStartFailure = false;

bool IsExecutableFile(const char *path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

bool JoinPath(const char *folder, std::size_t folderLength, const char *name, char *path,
              std::size_t size) {
    int written = std::snprintf(path, size, "%.*s/%s", static_cast<int>(folderLength), folder, name);
    return written > 0 && static_cast<std::size_t>(written) < size;
}

bool FindInPath(const char *name, char *path, std::size_t size) {
    const char *list = std::getenv("PATH");
    if (list == nullptr) return false;
    while (true) {
        const char *end = std::strchr(list, ':');
        std::size_t length = end ? static_cast<std::size_t>(end - list) : std::strlen(list);
        // An empty entry would mean the current directory: never looked at.
        if (length > 0 && list[0] == '/' && JoinPath(list, length, name, path, size) &&
            IsExecutableFile(path))
            return true;
        if (end == nullptr) return false;
        list = end + 1;
    }
}

// Waits until the far end of line hangs up, at most milliseconds (negative:
// no limit). Nothing is ever written from the far side after the start
// message, so anything that line reports means the end.
bool AwaitHangUp(int line, int64_t milliseconds) {
    int64_t deadline = MonotonicMilliseconds() + milliseconds;
    while (true) {
        int wait = -1;
        if (milliseconds >= 0) {
            int64_t left = deadline - MonotonicMilliseconds();
            wait = left <= 0 ? 0 : static_cast<int>(left < INT_MAX ? left : INT_MAX);
        }
        pollfd watched {line, POLLIN | POLLRDHUP, 0};
        int ready = poll(&watched, 1, wait);
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the line is unusable: treat it as hung up
    }
}

bool Reaped(int pid) {
    int status = 0;
    pid_t answer;
    do {
        answer = waitpid(pid, &status, WNOHANG);
    } while (answer < 0 && errno == EINTR);
    // ECHILD: the host's own handling of SIGCHLD reaped it already.
    return answer == pid || (answer < 0 && errno == ECHILD);
}

void ReapKilled(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reaps a program whose line hung up. It is ending: its descriptors close
// just before it becomes reapable.
void ReapEnded(int pid) {
    int64_t deadline = MonotonicMilliseconds() + kReapLimitMilliseconds;
    while (!Reaped(pid)) {
        if (MonotonicMilliseconds() > deadline) {
            kill(pid, SIGKILL);  // still there: not reaped, so the id is still its own
            ReapKilled(pid);
            return;
        }
        timespec pause {0, kReapPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

bool SpawnWithLine(const char *path, char *const argv[], int farEnd, pid_t *child) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The program gets the standard streams and its line, nothing else: a
    // descriptor it kept open (a pipe of the host's) could outlive the
    // host's use.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return false;
    }
    posix_spawn_file_actions_adddup2(&actions, farEnd, kLineDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, kLineDescriptor + 1);
    int error = posix_spawn(child, path, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

}  // namespace

bool StartProcess(const char *path, char *const argv[], const void *message, std::size_t size,
                  Process *process) {
    if (forcedStartFailure || size > kStartMessageSize) return false;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // A duplicate onto itself would keep the close-on-exec mark.
    if (ends[1] == kLineDescriptor) {
        int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kLineDescriptor + 1);
        close(ends[1]);
        ends[1] = moved;
    }
    // The message waits on the line before the program runs.
    pid_t child = 0;
    bool started = ends[1] >= 0 &&
                   send(ends[0], message, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size) &&
                   SpawnWithLine(path, argv, ends[1], &child);
    if (ends[1] >= 0) close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    process->id = child;
    process->line = ends[0];
    return true;
}

bool AwaitProcessEnd(Process *process, int64_t milliseconds) {
    if (process->id == 0) return true;
    if (!AwaitHangUp(process->line, milliseconds)) return false;
    ReapEnded(process->id);
    DropProcess(process);
    return true;
}

void KillProcess(Process *process) {
    if (process->id == 0) return;
    // While its line is open the program has not ended, so it has not been
    // reaped and its id is still its own.
    if (!AwaitProcessEnd(process, 0)) {
        kill(process->id, SIGKILL);
        if (!AwaitProcessEnd(process, kKillLimitMilliseconds)) DropProcess(process);
    }
}

void DropProcess(Process *process) {
    if (process->line >= 0) close(process->line);
    *process = Process{};
}

bool ReadStartMessage(void *message, std::size_t size) {
    struct stat status {};
    if (fstat(kLineDescriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
    auto *bytes = static_cast<char *>(message);
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = recv(kLineDescriptor, bytes + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool AwaitStarterEnd(int64_t milliseconds) { return AwaitHangUp(kLineDescriptor, milliseconds); }

bool FindProgram(const char *name, const char *folder, bool searchPath, char *path,
                 std::size_t size) {
    if (folder != nullptr && JoinPath(folder, std::strlen(folder), name, path, size) &&
        IsExecutableFile(path))
        return true;
    return searchPath && FindInPath(name, path, size);
}

int64_t MonotonicNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t MonotonicMilliseconds() { return MonotonicNanoseconds() / 1'000'000; }

bool GiveWayWhileYoung(Pace *pace) {
    int64_t now = MonotonicNanoseconds();
    if (pace->start == 0) pace->start = now;
    if (now - pace->start > kYoungNanoseconds) return false;
    sched_yield();
    return true;
}

void SleepPause(Pace *pace) {
    pace->sleep = pace->sleep == 0 ? kFirstSleepNanoseconds
                                   : std::min(2 * pace->sleep, kLongestSleepNanoseconds);
    timespec step {0, pace->sleep};
    nanosleep(&step, nullptr);
}

void ForceProcessStartFailure(bool fail) { forcedStartFailure = fail; }

}  // namespace ostrel::platform
