// The out-of-process entries in hosts that make life hard for them: a
// host that handles SIGCHLD its own way, blocks removed while in use,
// names taken by someone else first; and a serving worker that costs
// nothing while it waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel.h"
#include "platform/sharedmemory.h"
#include "support.h"
#include "workers/outside.h"

namespace zerkon::testing {
namespace {

using ostrel::workers::HostBlockNames;

// Each entry once with a formula of its own, answers checked. Returns the
// entries that answered wrongly.
std::string WrongEntries() {
    std::string wrong;
    double value = 0;
    if (Num_Form_CalcTh("x*2+1", 3, 0, 0, &value) != 0 || value != 7) wrong += " Th";
    for (double x : {1.0, 2.0}) {
        if (Num_Form_CalcCr("x*x", x, 0, 0, &value) != 0 || value != x * x) wrong += " Cr";
    }
    int32_t count = -1;
    double roots[16] = {};
    if (Num_Form_CalcBr("x-4", 0, 10, &count, roots) != 0 || count != 1 ||
        std::abs(roots[0] - 4) > 0.006)
        wrong += " Br";
    // The command-line worker prints the block's point and the value there.
    CapturedOutput output;
    int32_t code = Num_Form_CalcMy("x+1");
    double x = 0, y = 0, z = 0, r1 = 0, r2 = 0;
    if (code != 0 || std::sscanf(output.Text().c_str(), "%lf %lf %lf %lf %lf", &x, &y, &z, &r1, &r2) != 5 ||
        r1 != x + 1 || r2 != r1)
        wrong += " My";
    return wrong;
}

// ---- SIGCHLD -----------------------------------------------------------

void ReapEveryChild(int) {
    int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

struct ChildHandlingRow {
    const char *name;
    void (*handler)(int);
    int flags;
};

std::ostream &operator<<(std::ostream &out, const ChildHandlingRow &row) { return out << row.name; }

const ChildHandlingRow kChildHandlings[] = {
    {"Ignored", SIG_IGN, 0},
    {"NoZombies", SIG_DFL, SA_NOCLDWAIT},
    {"HandlerReapsEveryChild", &ReapEveryChild, SA_RESTART},
};

class ChildHandling : public OutsideTest, public ::testing::WithParamInterface<ChildHandlingRow> {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        struct sigaction action {};
        action.sa_handler = GetParam().handler;
        action.sa_flags = GetParam().flags;
        sigemptyset(&action.sa_mask);
        sigaction(SIGCHLD, &action, &saved_);
    }
    void TearDown() override {
        OutsideTest::TearDown();
        sigaction(SIGCHLD, &saved_, nullptr);
    }

private:
    struct sigaction saved_ {};
};

// The workers' exit statuses are lost to the host; their answers are not.
TEST_P(ChildHandling, EveryEntryGetsItsAnswer) { EXPECT_EQ(WrongEntries(), ""); }

TEST_P(ChildHandling, WorkerThatDiesIsStillNoticed) {
    setenv("FAKE_WORKER_MODE", "vanish", 1);
    CompanionFolder folder(Changes{{"$Pelnor1", ZERKON_FAKE_WORKER}, {"$Pelnor4", ZERKON_FAKE_WORKER}});
    double value = -1;
    EXPECT_EQ(Num_Form_CalcTh("x", 1, 0, 0, &value), 123);
    int32_t count = -1;
    double roots[16];
    EXPECT_EQ(Num_Form_CalcBr("x", -1, 1, &count, roots), 123);
    EXPECT_EQ(count, -1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ChildHandling, ::testing::ValuesIn(kChildHandlings),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Blocks removed while in use ---------------------------------------

struct RemovalRow {
    const char *name;
    bool share;
    bool formulaStore;
};

std::ostream &operator<<(std::ostream &out, const RemovalRow &row) { return out << row.name; }

class RemovedBlock : public OutsideTest, public ::testing::WithParamInterface<RemovalRow> {};

// As the end of a user's session removes the user's blocks: the host goes
// on, and what is missing is made anew.
TEST_P(RemovedBlock, EntriesGoOnWithNewBlocks) {
    ASSERT_EQ(WrongEntries(), "");
    double value = 0;
    ASSERT_EQ(Num_Form_CalcCr("x*x", 3, 0, 0, &value), 0);
    HostBlockNames before = HostBlocks();
    if (GetParam().share) shm_unlink(before.share);
    if (GetParam().formulaStore) shm_unlink(before.formulaStore);

    EXPECT_EQ(Num_Form_CalcCr("x*x", 5, 0, 0, &value), 0) << "the running worker";
    EXPECT_EQ(value, 25);
    EXPECT_EQ(WrongEntries(), "");
    EXPECT_EQ(Num_Form_CalcTh("x*2+1", 4, 0, 0, &value), 0) << "a formula compiled before";
    EXPECT_EQ(value, 9);
    EXPECT_EQ(Num_Form_CalcCr("x*3", 2, 0, 0, &value), 0) << "a new serving worker";
    EXPECT_EQ(value, 6);
    HostBlockNames after = HostBlocks();
    EXPECT_TRUE(BlockExists(after.share));
    EXPECT_TRUE(BlockExists(after.formulaStore));
}

INSTANTIATE_TEST_SUITE_P(Blocks, RemovedBlock,
                         ::testing::Values(RemovalRow{"Share", true, false},
                                           RemovalRow{"FormulaStore", false, true},
                                           RemovalRow{"Both", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Names taken by someone else ------------------------------------------

// Someone who took names before the host: a process of this user that
// still holds its blocks, or another user.
enum class Taker { RunningProcess, OtherUser };

struct TakerRow {
    const char *name;
    Taker taker;
};

std::ostream &operator<<(std::ostream &out, const TakerRow &row) { return out << row.name; }

constexpr char kMark[] = "someone else's";

// How the taken random part comes among the system's random parts: every
// other time (each new name is first tried as the taken one), or always.
enum class Taken { Never, EveryOtherTime, Always };
Taken taken = Taken::Never;
bool takenComesNext = true;
// The taken random part: a test's own, so that tests running at the same
// time never meet.
unsigned char takenPart[16];

bool WithTakenPart(unsigned char *bytes, std::size_t size) {
    bool takenNow = taken == Taken::Always || (taken == Taken::EveryOtherTime && takenComesNext);
    takenComesNext = !takenComesNext;
    if (!takenNow) return getrandom(bytes, size, 0) == static_cast<ssize_t>(size);
    if (size != sizeof takenPart) return false;
    std::memcpy(bytes, takenPart, size);
    return true;
}

class TakenName : public OutsideTest, public ::testing::WithParamInterface<TakerRow> {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        if (GetParam().taker == Taker::OtherUser && geteuid() != 0)
            GTEST_SKIP() << "a block of another user needs root to be made";
        ASSERT_EQ(getrandom(takenPart, sizeof takenPart, 0), static_cast<ssize_t>(sizeof takenPart));
        std::string part = Hexadecimal(takenPart, sizeof takenPart);
        for (const char *base : ostrel::workers::kBlockBases) Take(std::string(base) + "." + part);
        ostrel::platform::UseNameRandomnessForTesting(&WithTakenPart);
    }
    void TearDown() override {
        OutsideTest::TearDown();
        for (const std::string &name : taken_) {
            EXPECT_TRUE(StillTheirs(name)) << name << " was touched";
            shm_unlink(name.c_str());
        }
        for (int descriptor : holds_) close(descriptor);
    }

private:
    void Take(const std::string &name) {
        int descriptor = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(descriptor, 0) << name;
        ASSERT_EQ(write(descriptor, kMark, sizeof kMark), static_cast<ssize_t>(sizeof kMark));
        if (GetParam().taker == Taker::OtherUser) {
            ASSERT_EQ(fchown(descriptor, 65534, 65534), 0);
            close(descriptor);
        } else {
            // Held the way a running host holds its blocks.
            ASSERT_EQ(flock(descriptor, LOCK_SH), 0);
            holds_.push_back(descriptor);
        }
        taken_.push_back(name);
    }

    static bool StillTheirs(const std::string &name) {
        int descriptor = shm_open(name.c_str(), O_RDONLY, 0);
        if (descriptor < 0) return false;
        char mark[sizeof kMark] = {};
        bool same = read(descriptor, mark, sizeof mark) == static_cast<ssize_t>(sizeof mark) &&
                    std::memcmp(mark, kMark, sizeof mark) == 0;
        close(descriptor);
        return same;
    }

    std::vector<std::string> taken_;
    std::vector<int> holds_;
};

TEST_P(TakenName, HostTakesAnotherName) {
    taken = Taken::EveryOtherTime;
    takenComesNext = true;
    EXPECT_EQ(WrongEntries(), "");
    taken = Taken::Never;
}

TEST_P(TakenName, HostThatFindsNoFreeNameFailsCleanly) {
    taken = Taken::Always;
    double value = -1;
    EXPECT_EQ(Num_Form_CalcTh("x", 1, 0, 0, &value), 122);
    EXPECT_EQ(Num_Form_CalcCr("x", 1, 0, 0, &value), 122);
    int32_t count = -1;
    double roots[16];
    EXPECT_EQ(Num_Form_CalcBr("x", -1, 1, &count, roots), 122);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(count, -1);
    taken = Taken::Never;
}

INSTANTIATE_TEST_SUITE_P(Takers, TakenName,
                         ::testing::Values(TakerRow{"RunningProcess", Taker::RunningProcess},
                                           TakerRow{"OtherUser", Taker::OtherUser}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- An idle serving worker ------------------------------------------------

// Context switches of every thread of pid: each wake-up is one.
long ContextSwitches(int pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = opendir(tasks.c_str());
    if (folder == nullptr) return -1;
    long total = 0;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    closedir(folder);
    return total;
}

using IdleWorker = OutsideTest;

// It sleeps until the host wakes it: no wake-ups of its own.
TEST_F(IdleWorker, SleepsUntilTheNextRequest) {
    double value = 0;
    ASSERT_EQ(Num_Form_CalcCr("x-1", 1, 0, 0, &value), 0);
    int worker = ostrel::workers::ServingWorkerForTesting();
    ASSERT_NE(worker, 0);
    usleep(50'000);  // past its short spin after the answer
    long before = ContextSwitches(worker);
    usleep(300'000);
    long after = ContextSwitches(worker);
    EXPECT_LE(after - before, 2) << "wake-ups while idle";
    ASSERT_EQ(Num_Form_CalcCr("x-1", 3, 0, 0, &value), 0);
    EXPECT_EQ(value, 2);
}

}  // namespace
}  // namespace zerkon::testing
