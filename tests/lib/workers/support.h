// What the out-of-process tests share: a fixture that leaves no worker
// and no block behind, folders of companions with parts missing or
// replaced, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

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

// Whether the block name of the given host exists, and its mode and size.
bool BlockExists(const char *base, long pid, unsigned *mode = nullptr, long *size = nullptr);

// Every test starts without worker or block of its own and must end so:
// TearDown releases them and checks that no child process is left.
class OutsideTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace zerkon::testing
