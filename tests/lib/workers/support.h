// What the out-of-process tests share: a fixture that leaves no worker
// and no block behind, folders of companions with parts missing or
// replaced, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "workers/blocks.h"

namespace zerkon::testing {

// The names the library looks for in its companion folder.
inline constexpr const char *kModuleFile = "libMekdal.so";
inline constexpr const char *kWorkerFiles[] = {"$Pelnor1", "$Pelnor2", "$Pelnor3", "$Pelnor4"};

using Changes = std::map<std::string, std::string>;

// A fresh folder holding links to the real module and workers, with the
// changes given: name -> file to link instead, or "" to leave the name out.
// The library is pointed at it (and at it alone) for the folder's life.
class CompanionFolder {
public:
    explicit CompanionFolder(const Changes &changes = {});
    ~CompanionFolder();
    CompanionFolder(const CompanionFolder &) = delete;
    CompanionFolder &operator=(const CompanionFolder &) = delete;

private:
    std::string path_;
};

// Captures what is written to standard output (file descriptor 1, the
// workers' output included) from construction to Text().
class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();
    std::string Text();

private:
    int saved_ = -1;
    int file_ = -1;
};

// True when this process has no child left, running or unreaped.
bool NoChildLeft();

// Whether a block of this name exists, and its mode and size.
bool BlockExists(const char *name, unsigned *mode = nullptr, long *size = nullptr);

// The names of this host's open blocks.
ostrel::workers::HostBlockNames HostBlocks();

// Whether any of the names (the empty ones left out) exists.
bool AnyBlockExists(const ostrel::workers::HostBlockNames &names);

// The bytes as the random part of a block name writes them.
std::string Hexadecimal(const unsigned char *bytes, std::size_t size);

// The names of the blocks this process has mapped.
std::vector<std::string> MappedBlockNames();

// Block names that tests can know in advance: while it lives, the random
// part of every name this process (or a child forked from it) creates is
// a seed of its own followed by a count, instead of the system's
// randomness.
class NameSequence {
public:
    NameSequence();
    ~NameSequence();
    NameSequence(const NameSequence &) = delete;
    NameSequence &operator=(const NameSequence &) = delete;

    // The random part of the count-th name (counted from 0).
    static std::string Part(uint64_t count);
    // Every name of the sequence, of any of the blocks' bases, that exists.
    static std::vector<std::string> Existing();
};

// Waits for the child pid, killing it when it outlives a safety limit.
// Returns its exit status, 128 + the signal when a signal ended it, or -1
// when it had to be killed.
int AwaitChild(pid_t pid);

// A program started with its standard output on a pipe.
struct StartedProgram {
    pid_t pid = -1;
    int output = -1;
};
StartedProgram StartProgram(const std::vector<std::string> &argv);
// Reads the program's output to its end and waits for it (AwaitChild).
int FinishProgram(StartedProgram *program, std::string *output);

// Every test starts without worker or block of its own and must end so:
// TearDown releases them and checks that no child process and no block of
// this host is left.
class OutsideTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace zerkon::testing
