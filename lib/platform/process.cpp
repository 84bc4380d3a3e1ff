// Processes on POSIX: posix_spawn, waitpid, kill.
#include "platform/process.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

extern char **environ;

namespace ostrel::platform {

namespace {

bool forcedStartFailure = false;

constexpr int kSpinRounds = 2000;
constexpr int kYieldRounds = 2100;
constexpr long kFirstSleepNanoseconds = 20'000;
constexpr long kLongestSleepNanoseconds = 1'000'000;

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

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

bool StartProcess(const char *path, char *const argv[], ProcessId *pid) {
    if (forcedStartFailure) return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The worker gets the standard streams and nothing else: a descriptor
    // it kept open (a pipe of the host's) could outlive the host's use.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return false;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    int error = posix_spawn(&child, path, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    *pid = child;
    return true;
}

bool ProcessHasEnded(ProcessId pid, int *exitCode) {
    int status = 0;
    pid_t answer;
    do {
        answer = waitpid(pid, &status, WNOHANG);
    } while (answer < 0 && errno == EINTR);
    if (answer == 0) return false;
    // answer < 0: the child is gone already (reaped elsewhere, or SIGCHLD
    // ignored by the host); its status is lost.
    *exitCode = (answer > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return true;
}

void KillProcess(ProcessId pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool ProcessExists(ProcessId pid) { return kill(pid, 0) == 0 || errno == EPERM; }

bool FindProgram(const char *name, const char *folder, bool searchPath, char *path,
                 std::size_t size) {
    if (folder != nullptr && JoinPath(folder, std::strlen(folder), name, path, size) &&
        IsExecutableFile(path))
        return true;
    return searchPath && FindInPath(name, path, size);
}

int64_t MonotonicMilliseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void PollPause(int *round) {
    int r = (*round)++;
    if (r < kSpinRounds) {
        CpuRelax();
        return;
    }
    if (r < kYieldRounds) {
        sched_yield();
        return;
    }
    long sleep = kFirstSleepNanoseconds << std::min(r - kYieldRounds, 6);
    if (sleep > kLongestSleepNanoseconds) sleep = kLongestSleepNanoseconds;
    timespec step {0, sleep};
    nanosleep(&step, nullptr);
}

void ForceProcessStartFailure(bool fail) { forcedStartFailure = fail; }

}  // namespace ostrel::platform
