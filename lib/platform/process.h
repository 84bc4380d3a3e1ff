// Starting, watching and stopping other programs, and pacing the polls
// that wait for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::platform {

using ProcessId = int;

// Starts the program at path with the arguments argv (argv[0] first,
// nullptr last) directly, without a shell, with the caller's environment,
// current directory and standard streams (no other descriptor), an empty
// signal mask and the default signal actions. Returns false when it cannot be started (no such
// program, not executable, no resources).
bool StartProcess(const char *path, char *const argv[], ProcessId *pid);

// Whether a started process has ended, without waiting. When it has, it is
// reaped, *exitCode receives its exit status (-1 when a signal ended it or
// the status is lost) and the result is true.
bool ProcessHasEnded(ProcessId pid, int *exitCode);

// Kills a started process and reaps it.
void KillProcess(ProcessId pid);

// Whether any process (not necessarily a child) with this id exists.
bool ProcessExists(ProcessId pid);

// Finds the program name: in folder first (when folder is not null), then,
// with searchPath, in the folders of PATH. Writes its path into path
// (size bytes) and returns true when found.
bool FindProgram(const char *name, const char *folder, bool searchPath, char *path,
                 std::size_t size);

// Milliseconds of a clock that never goes back.
int64_t MonotonicMilliseconds();

// One pause of a polling loop: round counts the pauses so far. The first
// rounds spin on the processor, then it yields, then it sleeps in short
// steps (at most a millisecond), so that a quick answer is seen at once and
// a long wait burns no processor.
void PollPause(int *round);

// For tests: while set, StartProcess fails as if the program could not be
// started.
void ForceProcessStartFailure(bool fail);

}  // namespace ostrel::platform
