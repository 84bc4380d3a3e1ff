// Runs a console program as a user would: through pipes, or on a pseudo
// terminal. Every run has a time limit after which the program is killed,
// so a program that hangs fails its test instead of stopping the suite.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zerkon::testing {

// Seconds a program may take before it is killed and the run fails.
constexpr int kRunSeconds = 10;

struct PipedRun {
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error
    int exitCode = -1; // -1 when it did not end by exit
    bool timedOut = false;
};

// Starts program in a new session (so it has no controlling terminal) with
// only the given environment, writes input to its standard input, closes
// it, and collects the output until the program ends.
PipedRun RunPiped(const std::string &program, std::string_view input,
                  const std::vector<std::string> &environment = {});

// The same with arguments: command[0] is the program, the rest its
// arguments (each one argument, no shell).
PipedRun RunPiped(const std::vector<std::string> &command, std::string_view input,
                  const std::vector<std::string> &environment = {});

// A program running on a pseudo terminal that is its controlling terminal.
// The terminal neither echoes input nor rewrites output, so the transcript
// holds exactly the bytes the program wrote.
class TerminalRun {
public:
    TerminalRun(const std::string &program, const std::vector<std::string> &environment);
    ~TerminalRun();
    TerminalRun(const TerminalRun &) = delete;
    TerminalRun &operator=(const TerminalRun &) = delete;

    // Reads output until marker appears after the end of the previous
    // marker found; false when the program ended or the time ran out first.
    bool WaitFor(std::string_view marker);
    // Types text at the terminal.
    void Type(std::string_view text);
    // Waits for the program to end and returns its exit code (-1 when it
    // did not end by exit or ran out of time).
    int Finish();

    const std::string &Transcript() const { return transcript_; }

private:
    bool ReadSome(int timeoutMs);

    int master_ = -1;
    pid_t pid_ = -1;
    long long deadline_ = 0;
    size_t seen_ = 0;
    std::string transcript_;
};

}  // namespace zerkon::testing
