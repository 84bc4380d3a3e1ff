// Several host processes: each has its own blocks and workers, even with
// equal process ids in PID namespaces of their own; a worker that outlives
// its host, however the host ended, removes the host's blocks; and a new
// host removes what ended hosts left behind, and nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ostrel.h"
#include "platform/sharedmemory.h"
#include "support.h"
#include "workers/outside.h"

namespace zerkon::testing {
namespace {

using ostrel::workers::HostBlockNames;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- Hosts at the same time -------------------------------------------

struct HostsRow {
    const char *name;
    bool ownPidNamespaces;
};

std::ostream &operator<<(std::ostream &out, const HostsRow &row) { return out << row.name; }

// Why PID namespaces cannot be made here, or "" when they can.
std::string PidNamespacesUnavailable() {
    if (geteuid() != 0) return "PID namespaces need root here";
    StartedProgram probe = StartProgram({"unshare", "--pid", "--fork", "true"});
    std::string output;
    if (FinishProgram(&probe, &output) != 0) return "unshare --pid --fork is not permitted here";
    return "";
}

class SimultaneousHosts : public OutsideTest, public ::testing::WithParamInterface<HostsRow> {};

// In PID namespaces of their own both hosts have process id 1 and share
// /dev/shm, as two containers of one pod do.
TEST_P(SimultaneousHosts, EachGetsItsOwnAnswers) {
    if (GetParam().ownPidNamespaces) {
        std::string reason = PidNamespacesUnavailable();
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
    const char *factors[] = {"3", "7"};
    StartedProgram hosts[2];
    for (int h = 0; h < 2; ++h) {
        std::vector<std::string> argv = {ZERKON_HOST_PROGRAM, factors[h]};
        if (GetParam().ownPidNamespaces) argv.insert(argv.begin(), {"unshare", "--pid", "--fork"});
        hosts[h] = StartProgram(argv);
        ASSERT_GT(hosts[h].pid, 0);
    }
    for (int h = 0; h < 2; ++h) {
        std::string output;
        EXPECT_EQ(FinishProgram(&hosts[h], &output), 0) << "host " << h << " got wrong answers";
        std::vector<std::string> names = Lines(output);
        EXPECT_EQ(names.size(), 2u) << output;
        for (const std::string &name : names) EXPECT_FALSE(BlockExists(name.c_str())) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, SimultaneousHosts,
                         ::testing::Values(HostsRow{"SamePidNamespace", false},
                                           HostsRow{"OwnPidNamespaces", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Hosts that end without releasing anything ---------------------------

// Orphaned workers come to this process, which can then await them.
class Subreaper {
public:
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

enum class Ending { Kill, Terminate, Exit, Exec, KillDuringSearch };

struct EndingRow {
    const char *name;
    Ending ending;
};

std::ostream &operator<<(std::ostream &out, const EndingRow &row) { return out << row.name; }

// A child of parent whose program is name, or 0 when there is none.
pid_t ChildNamed(pid_t parent, const std::string &name) {
    DIR *proc = opendir("/proc");
    if (proc == nullptr) return 0;
    pid_t found = 0;
    while (const dirent *entry = readdir(proc)) {
        pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (program) state parent ...
        auto close = line.rfind(')');
        char state = 0;
        int parentOfIt = 0;
        if (close != std::string::npos && line.find("(" + name + ")") != std::string::npos &&
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parentOfIt) == 2 &&
            parentOfIt == parent)
            found = pid;
    }
    closedir(proc);
    return found;
}

// Waits until parent has a child running name; 0 when none comes in time.
pid_t AwaitChildNamed(pid_t parent, const std::string &name) {
    for (int i = 0; i < 10'000; ++i) {
        if (pid_t child = ChildNamed(parent, name)) return child;
        usleep(1000);
    }
    return 0;
}

// Waits until pid has ended (it is then a zombie, or gone).
bool AwaitEndedProcess(pid_t pid) {
    for (int i = 0; i < 10'000; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        auto close = line.rfind(')');
        if (close != std::string::npos && line.compare(close, 3, ") Z") == 0) return true;
        usleep(1000);
    }
    return false;
}

// The host: a serving worker and a one-shot evaluation (and, for a kill
// during the search, a long search), then it ends as the row says without
// releasing anything. It writes its serving worker's id to report.
[[noreturn]] void RunHostThatEnds(Ending ending, int report) {
    double value = 0;
    bool answered = Num_Form_CalcCr("x+1", 1, 0, 0, &value) == 0 && value == 2 &&
                    Num_Form_CalcTh("x+2", 1, 0, 0, &value) == 0 && value == 3;
    HostBlockNames names = ostrel::workers::BlockNamesForTesting();
    bool hasBlocks = BlockExists(names.share) && BlockExists(names.formulaStore);
    int worker = answered && hasBlocks ? ostrel::workers::ServingWorkerForTesting() : 0;
    (void)!write(report, &worker, sizeof worker);
    close(report);
    switch (ending) {
    case Ending::Kill: raise(SIGKILL); break;
    case Ending::Terminate: raise(SIGTERM); break;
    case Ending::Exit: break;
    case Ending::Exec: execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr)); break;
    case Ending::KillDuringSearch: {
        int32_t count = 0;
        double roots[16];
        // 80 million points, within the scan's limit: seconds of work.
        Num_Form_CalcBr("x*x+1", -4e5, 4e5, &count, roots);  // killed meanwhile
        break;
    }
    }
    _exit(0);
}

class HostEnding : public OutsideTest, public ::testing::WithParamInterface<EndingRow> {};

TEST_P(HostEnding, WorkersRemoveTheHostsBlocks) {
    Subreaper subreaper;
    NameSequence names;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) RunHostThatEnds(GetParam().ending, report[1]);
    close(report[1]);
    int serving = 0;
    ASSERT_EQ(read(report[0], &serving, sizeof serving), static_cast<ssize_t>(sizeof serving));
    close(report[0]);
    ASSERT_NE(serving, 0) << "the host's requests failed or it had no blocks";
    std::vector<pid_t> workers = {serving};
    if (GetParam().ending == Ending::KillDuringSearch) {
        pid_t search = AwaitChildNamed(host, "$Pelnor4");
        ASSERT_NE(search, 0) << "the search worker did not start";
        workers.push_back(search);
        kill(host, SIGKILL);
    }
    // A host that replaced its program still runs: its worker ends on its
    // own and waits there, unreaped, until the host is stopped.
    if (GetParam().ending == Ending::Exec) {
        EXPECT_TRUE(AwaitEndedProcess(serving));
        kill(host, SIGKILL);
    }
    // Once the host is reaped, its orphaned workers are this process's.
    AwaitChild(host);
    for (pid_t worker : workers)
        EXPECT_EQ(AwaitChild(worker), 3) << "worker " << worker << " did not end with its host";
    EXPECT_EQ(NameSequence::Existing(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Endings, HostEnding,
                         ::testing::Values(EndingRow{"Killed", Ending::Kill},
                                           EndingRow{"Terminated", Ending::Terminate},
                                           EndingRow{"ExitedWithoutCleanUp", Ending::Exit},
                                           EndingRow{"ReplacedItsProgram", Ending::Exec},
                                           EndingRow{"KilledDuringSearch", Ending::KillDuringSearch}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Leftovers --------------------------------------------------------------

// A block planted under name: mode 0600, owned by owner, 48 bytes.
void Plant(const std::string &name, uid_t owner) {
    int descriptor = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(descriptor, 0) << name;
    ASSERT_EQ(ftruncate(descriptor, 48), 0);
    ASSERT_EQ(fchown(descriptor, owner, static_cast<gid_t>(-1)), 0);
    close(descriptor);
}

// A host's first call after hosts ended abnormally while no worker ran.
int FirstCallOfANewHost() {
    pid_t host = fork();
    if (host == 0) {
        double value = 0;
        bool right = Num_Form_CalcTh("x", 4, 0, 0, &value) == 0 && value == 4;
        ostrel::workers::ReleaseOutsideResources();
        _exit(right ? 0 : 1);
    }
    return AwaitChild(host);
}

using LeftoversTest = OutsideTest;

TEST_F(LeftoversTest, NewHostRemovesTheBlocksOfEndedHostsAndNothingElse) {
    NameSequence sequence;
    // An ended host's blocks: it was killed when no worker ran.
    pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        double value = 0;
        if (Num_Form_CalcTh("x*x", 3, 0, 0, &value) == 0 && value == 9) raise(SIGKILL);
        _exit(1);
    }
    ASSERT_EQ(AwaitChild(ended), 128 + SIGKILL);
    std::vector<std::string> leftovers = NameSequence::Existing();
    ASSERT_EQ(leftovers.size(), 2u) << "its \"$$share\" and \"$$Mekdal\" stay behind";

    // What a new host must leave alone: a block a running process holds, an
    // abandoned block of another user, names of another shape.
    ostrel::platform::SharedBlock held;
    ASSERT_TRUE(ostrel::platform::CreateSharedBlock(ostrel::workers::kShareBase, 48, &held));
    std::vector<std::string> others = {"/$$share." + std::to_string(getpid()),
                                       "/$$Mekdal." + NameSequence::Part(60) + "0",
                                       "/$$Brent." + NameSequence::Part(61).substr(1)};
    for (const std::string &name : others) Plant(name, geteuid());
    if (geteuid() == 0) {
        others.push_back("/$$Brent." + NameSequence::Part(62));
        Plant(others.back(), 65534);
    }

    EXPECT_EQ(FirstCallOfANewHost(), 0);
    for (const std::string &name : leftovers) EXPECT_FALSE(BlockExists(name.c_str())) << name;
    EXPECT_TRUE(BlockExists(held.name));
    for (const std::string &name : others) {
        EXPECT_TRUE(BlockExists(name.c_str())) << name;
        shm_unlink(name.c_str());
    }
    ostrel::platform::ReleaseSharedBlock(&held, true);
}

}  // namespace
}  // namespace zerkon::testing
