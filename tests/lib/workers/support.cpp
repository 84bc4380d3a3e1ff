/*
 * Sets up tests that use worker processes and checks what they leave behind. CompanionFolder,
 * NameSequence and the fixture install hooks in the library, and on the way out they reset them to
 * null, zero or false rather than to an earlier value. A started program passes from StartProgram
 * to FinishProgram, which reads its output to the end before AwaitChild reaps it. Shared memory
 * blocks are looked up by name through BlockExists, both for single checks and for the fixture's
 * final one.
 */
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ostrel.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/outside.h"

namespace zerkon::testing {

namespace {

void ShowNothing(const char *, const char *, int) {}

// Eight bytes of seed and eight of count, which become 32 hexadecimal digits in a name.
constexpr std::size_t kPartBytes = 16;
constexpr uint64_t kSequenceLength = 64;  // more names than any test creates
constexpr int64_t kSafetyLimitMilliseconds = 60'000;

uint64_t sequenceSeed = 0;
uint64_t sequenceCount = 0;

// Both numbers are copied in the machine's byte order, so on a little-endian machine count 1 makes
// the part end in 0100000000000000.
void SequenceBytes(uint64_t count, unsigned char *bytes) {
    std::memcpy(bytes, &sequenceSeed, sizeof sequenceSeed);
    std::memcpy(bytes + sizeof sequenceSeed, &count, sizeof count);
}

// A request of another size is refused before the count moves on, so the buffer is never overrun
// and no number is skipped.
bool NextOfSequence(unsigned char *bytes, std::size_t size) {
    if (size != kPartBytes) return false;
    SequenceBytes(sequenceCount++, bytes);
    return true;
}

}  // namespace

std::string Hexadecimal(const unsigned char *bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::vector<std::string> MappedBlockNames() {
    std::vector<std::string> names;
    std::ifstream maps("/proc/self/maps");
    const std::string folder = "/dev/shm";
    for (std::string line; std::getline(maps, line);) {
        // The name is cut after the folder but keeps its slash: "/dev/shm/$$x" gives "/$$x". A
        // block mapped in several ranges is listed once for each, and Linux adds " (deleted)" to
        // the line once the name is unlinked.
        auto at = line.find(folder + "/$$");
        if (at != std::string::npos) names.push_back(line.substr(at + folder.size()));
    }
    return names;
}

NameSequence::NameSequence() {
    // A seed of its own, so that tests running at the same time never meet.
    if (getrandom(&sequenceSeed, sizeof sequenceSeed, 0) != sizeof sequenceSeed) std::abort();
    sequenceCount = 0;
    ostrel::platform::UseNameRandomnessForTesting(&NextOfSequence);
}

NameSequence::~NameSequence() { ostrel::platform::UseNameRandomnessForTesting(nullptr); }

std::string NameSequence::Part(uint64_t count) {
    unsigned char bytes[kPartBytes];
    SequenceBytes(count, bytes);
    return Hexadecimal(bytes, sizeof bytes);
}

std::vector<std::string> NameSequence::Existing() {
    std::vector<std::string> names;
    // Each count is tried with every base, because one counter serves all names and the count does
    // not tell which base it went to.
    for (uint64_t count = 0; count < kSequenceLength; ++count) {
        for (const char *base : ostrel::workers::kBlockBases) {
            std::string name = std::string(base) + "." + Part(count);
            if (BlockExists(name.c_str())) names.push_back(name);
        }
    }
    return names;
}

int AwaitChild(pid_t pid) {
    int64_t deadline = ostrel::platform::MonotonicMilliseconds() + kSafetyLimitMilliseconds;
    int status = 0;
    pid_t answer;
    // With WNOHANG, 0 means the child is still running, so the loop polls about once a
    // millisecond.
    while ((answer = waitpid(pid, &status, WNOHANG)) == 0 || (answer < 0 && errno == EINTR)) {
        if (ostrel::platform::MonotonicMilliseconds() > deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be reaped, or NoChildLeft would report it.
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    if (answer < 0) return -1;
    // A child ended by SIGKILL (9) from elsewhere gives 137, the same value as one that exits with
    // 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StartedProgram StartProgram(const std::vector<std::string> &argv) {
    std::vector<char *> arguments;
    for (const std::string &argument : argv) arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the started program, which is left with the copy
    // that dup2 puts on descriptor 1.
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    StartedProgram program;
    if (posix_spawnp(&program.pid, arguments[0], &actions, nullptr, arguments.data(), environ) != 0)
        program.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, the read in FinishProgram would never see the end of
    // the output.
    close(ends[1]);
    program.output = ends[0];
    return program;
}

// Reading comes before waiting, because a program that fills the pipe cannot exit until someone
// empties it. After a failed spawn the pipe is at its end at once, and the result is -1.
int FinishProgram(StartedProgram *program, std::string *output) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(program->output, buffer, sizeof buffer)) > 0 ||
           (n < 0 && errno == EINTR)) {
        if (n > 0) output->append(buffer, static_cast<std::size_t>(n));
    }
    close(program->output);
    return program->pid > 0 ? AwaitChild(program->pid) : -1;
}

CompanionFolder::CompanionFolder(const Changes &changes) {
    char pattern[] = "/tmp/zerkon-companions-XXXXXX";
    path_ = mkdtemp(pattern);
    std::map<std::string, std::string> files;
    files[kModuleFile] = std::string(ZERKON_OUTPUT_FOLDER) + "/" + kModuleFile;
    for (const char *worker : kWorkerFiles)
        files[worker] = std::string(ZERKON_OUTPUT_FOLDER) + "/" + worker;
    // A change with the name of a default file replaces its source, and one with a new name adds a
    // link.
    for (const auto &[name, source] : changes) files[name] = source;
    for (const auto &[name, source] : files) {
        if (source.empty()) continue;
        std::filesystem::create_symlink(source, path_ + "/" + name);
    }
    ostrel::workers::UseCompanionFolderForTesting(path_.c_str());
}

CompanionFolder::~CompanionFolder() {
    ostrel::workers::UseCompanionFolderForTesting(nullptr);
    // This deletes the links, not the files they point to.
    std::filesystem::remove_all(path_);
}

CapturedOutput::CapturedOutput() {
    // Text still buffered from before the capture must go to the real output, not into the file.
    std::fflush(stdout);
    char pattern[] = "/tmp/zerkon-output-XXXXXX";
    file_ = mkstemp(pattern);
    // The open descriptor keeps the file alive without a name, so it vanishes when closed.
    unlink(pattern);
    saved_ = dup(1);
    dup2(file_, 1);
}

CapturedOutput::~CapturedOutput() { Text(); }

// The first call ends the capture and a later one returns an empty string, which lets the
// destructor call it in any case.
std::string CapturedOutput::Text() {
    if (saved_ < 0) return {};
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    std::string text;
    char buffer[4096];
    // Descriptor 1 was a duplicate of file_ and shared its offset, which now stands at the end of
    // the captured text.
    lseek(file_, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(file_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(file_);
    return text;
}

// A finished child found here is reaped and still gives false, so a second call may return true.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

bool BlockExists(const char *name, unsigned *mode, long *size) {
    if (name[0] == '\0') return false;
    int descriptor = shm_open(name, O_RDONLY, 0);
    if (descriptor < 0) return false;
    struct stat status {};
    fstat(descriptor, &status);
    close(descriptor);
    // The mask drops the file type: 0100600 becomes 0600.
    if (mode != nullptr) *mode = status.st_mode & 07777;
    if (size != nullptr) *size = static_cast<long>(status.st_size);
    return true;
}

ostrel::workers::HostBlockNames HostBlocks() { return ostrel::workers::BlockNamesForTesting(); }

bool AnyBlockExists(const ostrel::workers::HostBlockNames &names) {
    return BlockExists(names.share) || BlockExists(names.formulaStore) || BlockExists(names.brent);
}

void OutsideTest::SetUp() {
    Num_Form_SetMessageBox(&ShowNothing);
    ostrel::workers::ReleaseOutsideResources();
}

void OutsideTest::TearDown() {
    // The names are taken before the release, since the check at the end needs those of the blocks
    // the test had open.
    ostrel::workers::HostBlockNames names = HostBlocks();
    ostrel::workers::ReleaseOutsideResources();
    ostrel::workers::UseCompanionFolderForTesting(nullptr);
    ostrel::workers::UseTimeLimitForTesting(0);
    ostrel::platform::ForceModuleLoadFailure(false);
    ostrel::platform::ForceProcessStartFailure(false);
    ostrel::platform::ForceSharedMemoryFailure(false);
    unsetenv("FAKE_WORKER_MODE");
    ostrel::platform::UseNameRandomnessForTesting(nullptr);
    EXPECT_TRUE(NoChildLeft()) << "a worker was left behind";
    EXPECT_FALSE(AnyBlockExists(names)) << "a block was left behind";
}

}  // namespace zerkon::testing
