#include "support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "ostrel.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/outside.h"

namespace zerkon::testing {

namespace {

void ShowNothing(const char *, const char *, int) {}

}  // namespace

CompanionFolder::CompanionFolder(const Changes &changes) {
    char pattern[] = "/tmp/zerkon-companions-XXXXXX";
    path_ = mkdtemp(pattern);
    std::map<std::string, std::string> files;
    files[kModuleFile] = std::string(ZERKON_OUTPUT_FOLDER) + "/" + kModuleFile;
    for (const char *worker : kWorkerFiles)
        files[worker] = std::string(ZERKON_OUTPUT_FOLDER) + "/" + worker;
    for (const auto &[name, source] : changes) files[name] = source;
    for (const auto &[name, source] : files) {
        if (source.empty()) continue;
        std::filesystem::create_symlink(source, path_ + "/" + name);
    }
    ostrel::workers::UseCompanionFolderForTesting(path_.c_str());
}

CompanionFolder::~CompanionFolder() {
    ostrel::workers::UseCompanionFolderForTesting(nullptr);
    std::filesystem::remove_all(path_);
}

CapturedOutput::CapturedOutput() {
    std::fflush(stdout);
    char pattern[] = "/tmp/zerkon-output-XXXXXX";
    file_ = mkstemp(pattern);
    unlink(pattern);
    saved_ = dup(1);
    dup2(file_, 1);
}

CapturedOutput::~CapturedOutput() { Text(); }

std::string CapturedOutput::Text() {
    if (saved_ < 0) return {};
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    std::string text;
    char buffer[4096];
    lseek(file_, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(file_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(file_);
    return text;
}

bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

bool BlockExists(const char *base, long pid, unsigned *mode, long *size) {
    char name[ostrel::platform::kBlockNameSize];
    ostrel::platform::BlockName(base, pid, name);
    int descriptor = shm_open(name, O_RDONLY, 0);
    if (descriptor < 0) return false;
    struct stat status {};
    fstat(descriptor, &status);
    close(descriptor);
    if (mode != nullptr) *mode = status.st_mode & 07777;
    if (size != nullptr) *size = static_cast<long>(status.st_size);
    return true;
}

void OutsideTest::SetUp() {
    Num_Form_SetMessageBox(&ShowNothing);
    ostrel::workers::ReleaseOutsideResources();
}

void OutsideTest::TearDown() {
    ostrel::workers::ReleaseOutsideResources();
    ostrel::workers::UseCompanionFolderForTesting(nullptr);
    ostrel::workers::UseTimeLimitForTesting(0);
    ostrel::platform::ForceModuleLoadFailure(false);
    ostrel::platform::ForceProcessStartFailure(false);
    ostrel::platform::ForceSharedMemoryFailure(false);
    unsetenv("FAKE_WORKER_MODE");
    EXPECT_TRUE(NoChildLeft()) << "a worker was left behind";
    EXPECT_FALSE(BlockExists("/$$share", getpid()));
}

}  // namespace zerkon::testing
