// Starting, watching and stopping other programs, and the line between a
// started program and the process that started it.
//
// Each started program is joined to its starter by a line: the starter
// hands a message through it at the start, and either side learns that the
// other has ended when the line hangs up. Nothing of this passes through
// signals or the reaping of children, so a starter that ignores SIGCHLD or
// reaps every child itself still sees its programs end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::platform {

// A started program as its starter sees it.
struct Process {
    int id = 0;     // process id; 0 when none is running
    int line = -1;  // the starter's end of the line
};

// The longest message a starter hands its program.
constexpr std::size_t kStartMessageSize = 512;

// Starts the program at path with the arguments argv (argv[0] first,
// nullptr last) directly, without a shell, with the caller's environment,
// current directory and standard streams, an empty signal mask and the
// default signal actions. It gets the far end of its line as descriptor 3
// (and no other descriptor) with the size bytes of message waiting on it.
// Returns false when it cannot be started (no such program, not
// executable, no resources, message too long).
bool StartProcess(const char *path, char *const argv[], const void *message, std::size_t size,
                  Process *process);

// Waits until the process has ended, at most milliseconds (0: only looks).
// When it has ended it is reaped (unless the starter's own handling of
// SIGCHLD did it already), *process is cleared and the result is true.
bool AwaitProcessEnd(Process *process, int64_t milliseconds);

// Kills the process, waits for its end and clears *process.
void KillProcess(Process *process);

// Lets go of a process without waiting for it, as a forked child does with
// its parent's: closes this copy of the line and clears *process.
void DropProcess(Process *process);

// ---- In a started program ------------------------------------------------

// Reads the starter's message (exactly size bytes). False when this
// program was not started through StartProcess or the message is shorter.
bool ReadStartMessage(void *message, std::size_t size);

// Waits until the starter has ended or replaced its program (exec), at
// most milliseconds (negative: no limit; 0: only looks). True when it has.
bool AwaitStarterEnd(int64_t milliseconds);

// ---- Everywhere -------------------------------------------------------------

// Finds the program name: in folder first (when folder is not null), then,
// with searchPath, in the folders of PATH. Writes its path into path
// (size bytes) and returns true when found.
bool FindProgram(const char *name, const char *folder, bool searchPath, char *path,
                 std::size_t size);

// Milliseconds and nanoseconds of a clock that never goes back.
int64_t MonotonicMilliseconds();
int64_t MonotonicNanoseconds();

// The pace of a wait for another process to write to shared memory. An
// answer usually comes within microseconds, so while the wait is young it
// only gives the processor up to other runnable programs, among them
// perhaps the very process it waits for (the system tends to run two
// processes that wake each other on one processor); after that the caller
// sleeps (SleepPause, or until it is woken). Each wait starts with a new
// Pace.
struct Pace {
    int64_t start = 0;  // when the wait began (nanoseconds); 0 before its first pause
    long sleep = 0;     // the last sleep's length (nanoseconds)
};

// One pause while the wait is young: the processor is given up. False
// once the wait is no longer young: the caller then sleeps.
bool GiveWayWhileYoung(Pace *pace);

// A short sleep, twice as long each time up to a millisecond.
void SleepPause(Pace *pace);

// For tests: while set, StartProcess fails as if the program could not be
// started.
void ForceProcessStartFailure(bool fail);

}  // namespace ostrel::platform
