// Runs a program of the system as a user would, and collects what it
// wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace zerkon::testutil {

struct ProgramRun {
    std::string out;   // standard output
    std::string err;   // standard error
    int status = -1;   // exit status; -1 when it did not exit normally
};

// Runs `program` with `arguments`, standard input empty, in the current
// environment. A program still running after a minute is killed (status
// -1): a safety net, never a measure.
ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &arguments = {});

// Splits output into lines at "\n".
std::vector<std::string> Lines(const std::string &text);

// A fresh empty folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// The folder of the running test program, where the built programs are.
std::string BinFolder();

}  // namespace zerkon::testutil
