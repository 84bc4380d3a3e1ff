// Several host processes: each has its own blocks and workers, and a
// serving worker ends by itself when its host ends.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ostrel.h"
#include "platform/process.h"
#include "support.h"
#include "workers/outside.h"

namespace zerkon::testing {
namespace {

constexpr int64_t kSafetyLimit = 60'000;

// Waits for the child pid, killing it when it outlives the safety limit.
// Returns its exit status, or -1 when it did not end normally.
int AwaitChild(int pid) {
    int64_t deadline = ostrel::platform::MonotonicMilliseconds() + kSafetyLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (ostrel::platform::MonotonicMilliseconds() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The work of one host: many requests to its serving worker, one-shot
// evaluations and searches, each checked. Returns the number of wrong
// answers.
int RunHost(double factor) {
    std::string serving = "x*" + std::to_string(factor);
    std::string oneShot = "x+" + std::to_string(factor);
    std::string search = "x-" + std::to_string(factor);
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
        double value = 0;
        if (Num_Form_CalcCr(serving.c_str(), i, 0, 0, &value) != 0 || value != i * factor) ++wrong;
        if (i % 30 == 0) {
            if (Num_Form_CalcTh(oneShot.c_str(), i, 0, 0, &value) != 0 || value != i + factor)
                ++wrong;
            int32_t count = 0;
            double roots[16] = {};
            if (Num_Form_CalcBr(search.c_str(), 0, 10, &count, roots) != 0 || count != 1 ||
                std::abs(roots[0] - factor) > 0.006)
                ++wrong;
        }
    }
    ostrel::workers::ReleaseOutsideResources();
    return wrong;
}

using HostsTest = OutsideTest;

TEST_F(HostsTest, TwoHostsAtOnceGetTheirOwnAnswers) {
    int hosts[2];
    const double factors[2] = {3, 7};
    for (int h = 0; h < 2; ++h) {
        hosts[h] = fork();
        ASSERT_GE(hosts[h], 0);
        if (hosts[h] == 0) _exit(RunHost(factors[h]) == 0 ? 0 : 1);
    }
    for (int h = 0; h < 2; ++h) EXPECT_EQ(AwaitChild(hosts[h]), 0) << "host " << h;
    for (int h = 0; h < 2; ++h) EXPECT_FALSE(BlockExists("/$$share", hosts[h]));
}

// A host that ends while its serving worker waits for the next request:
// the worker notices, removes the host's blocks and ends.
TEST_F(HostsTest, ServingWorkerEndsWithItsHost) {
    // Orphaned workers come to this process, which can then await them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    int host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        double value = 0;
        int worker = Num_Form_CalcCr("x+1", 1, 0, 0, &value) == 0 && value == 2
                         ? ostrel::workers::ServingWorkerForTesting()
                         : 0;
        (void)!write(channel[1], &worker, sizeof worker);
        _exit(0);  // ends without releasing anything
    }
    close(channel[1]);
    int worker = 0;
    ASSERT_EQ(read(channel[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    close(channel[0]);
    EXPECT_EQ(AwaitChild(host), 0);
    ASSERT_NE(worker, 0) << "the host's request failed";
    EXPECT_EQ(AwaitChild(worker), 3) << "the worker did not end as one whose host ended";
    EXPECT_FALSE(BlockExists("/$$share", host));
    EXPECT_FALSE(BlockExists("/$$Mekdal", host));
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace zerkon::testing
