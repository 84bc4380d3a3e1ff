// The out-of-process entries when their outside parts fail: a missing
// module or function, a worker that cannot be started, dies or never
// answers. Every entry returns its code, writes nothing to the caller,
// leaves no worker behind and never ends the host.
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "ostrel.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "support.h"
#include "workers/outside.h"

namespace zerkon::testing {
namespace {

constexpr double kUntouched = -4242.5;

// One call of an entry; *answer is its result, or the root count for the
// root search, and keeps kUntouched when the entry writes nothing.
struct Entry {
    const char *name;
    const char *worker;  // the program it starts
    int32_t (*call)(const char *formula, double *answer);
};

const Entry kEntries[] = {
    {"OneShot", "$Pelnor1",
     [](const char *f, double *answer) { return Num_Form_CalcTh(f, 2, 0, 0, answer); }},
    {"Serving", "$Pelnor2",
     [](const char *f, double *answer) { return Num_Form_CalcCr(f, 2, 0, 0, answer); }},
    {"CommandLine", "$Pelnor3", [](const char *f, double *) { return Num_Form_CalcMy(f); }},
    {"Search", "$Pelnor4",
     [](const char *f, double *answer) {
         int32_t count = -1;
         double roots[16];
         int32_t code = Num_Form_CalcBr(f, -10, 10, &count, roots);
         if (count != -1) *answer = count;
         return code;
     }},
};

std::ostream &operator<<(std::ostream &out, const Entry &entry) { return out << entry.name; }

// The messages as a user with a UTF-8 (or C) locale reads them.
constexpr char kModuleMissingText[] = "Mekdal.dllが見つかりません。\n";
constexpr char kCompileMissingText[] = "関数 Compile のアドレスがGET出来ません。\n";

class EntryFailure : public OutsideTest, public ::testing::WithParamInterface<Entry> {
protected:
    // Calls the entry with a good formula and checks that it wrote nothing.
    int32_t CallExpectingFailure(std::string *output = nullptr) {
        double answer = kUntouched;
        CapturedOutput captured;
        int32_t code = GetParam().call("x-1", &answer);
        std::string text = captured.Text();
        if (output != nullptr) *output = text;
        EXPECT_EQ(answer, kUntouched) << "a failed call wrote the caller's result";
        return code;
    }
};

TEST_P(EntryFailure, MissingModuleIsReportedAndTheHostGoesOn) {
    CompanionFolder folder(Changes{{kModuleFile, ""}});
    std::string output;
    EXPECT_EQ(CallExpectingFailure(&output), 120);
    EXPECT_EQ(output, kModuleMissingText);
}

TEST_P(EntryFailure, ModuleWithoutCompileIsReportedAndTheHostGoesOn) {
    CompanionFolder folder(Changes{{kModuleFile, ZERKON_NO_COMPILE_MODULE}});
    std::string output;
    EXPECT_EQ(CallExpectingFailure(&output), 121);
    EXPECT_EQ(output, kCompileMissingText);
}

TEST_P(EntryFailure, ModuleThatCannotBeLoadedIsReported) {
    ostrel::platform::ForceModuleLoadFailure(true);
    EXPECT_EQ(CallExpectingFailure(), 120);
}

TEST_P(EntryFailure, MissingWorkerCannotBeStarted) {
    CompanionFolder folder(Changes{{GetParam().worker, ""}});
    EXPECT_EQ(CallExpectingFailure(), 122);
}

TEST_P(EntryFailure, WorkerTheSystemRefusesToStart) {
    ostrel::platform::ForceProcessStartFailure(true);
    EXPECT_EQ(CallExpectingFailure(), 122);
}

TEST_P(EntryFailure, BlockTheSystemRefusesToCreate) {
    ostrel::platform::ForceSharedMemoryFailure(true);
    EXPECT_EQ(CallExpectingFailure(), 122);
}

TEST_P(EntryFailure, WorkerThatDiesAtStartHasNotAnswered) {
    setenv("FAKE_WORKER_MODE", "vanish", 1);
    CompanionFolder folder(Changes{{GetParam().worker, ZERKON_FAKE_WORKER}});
    EXPECT_EQ(CallExpectingFailure(), 123);
}

TEST_P(EntryFailure, WorkerThatNeverAnswersIsStoppedInTime) {
    setenv("FAKE_WORKER_MODE", "mute", 1);
    ostrel::workers::UseTimeLimitForTesting(300);
    CompanionFolder folder(Changes{{GetParam().worker, ZERKON_FAKE_WORKER}});
    EXPECT_EQ(CallExpectingFailure(), 124);
}

// After a failed worker the next call with a sound one works.
TEST_P(EntryFailure, NextCallAfterADeadWorkerWorks) {
    setenv("FAKE_WORKER_MODE", "vanish", 1);
    {
        CompanionFolder folder(Changes{{GetParam().worker, ZERKON_FAKE_WORKER}});
        EXPECT_EQ(CallExpectingFailure(), 123);
    }
    double answer = kUntouched;
    CapturedOutput captured;
    EXPECT_EQ(GetParam().call("x-1", &answer), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryFailure, ::testing::ValuesIn(kEntries),
                         [](const auto &info) { return std::string(info.param.name); });

using ServingFailure = OutsideTest;

TEST_F(ServingFailure, WorkerKilledInTheMiddleOfARequest) {
    setenv("FAKE_WORKER_MODE", "vanish-on-request", 1);
    CompanionFolder folder(Changes{{"$Pelnor2", ZERKON_FAKE_WORKER}});
    double value = kUntouched;
    EXPECT_EQ(Num_Form_CalcCr("x", 1, 0, 0, &value), 123);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(ostrel::workers::ServingWorkerForTesting(), 0);
}

// A worker that ended between two requests is noticed at the next one, and
// the call after that starts a new worker for the same formula.
TEST_F(ServingFailure, WorkerGoneBetweenRequestsIsReplaced) {
    double value = 0;
    ASSERT_EQ(Num_Form_CalcCr("x*x", 2, 0, 0, &value), 0);
    int worker = ostrel::workers::ServingWorkerForTesting();
    ASSERT_NE(worker, 0);
    kill(worker, SIGKILL);  // not reaped: the library must notice by itself
    EXPECT_EQ(Num_Form_CalcCr("x*x", 3, 0, 0, &value), 123);
    ASSERT_EQ(Num_Form_CalcCr("x*x", 3, 0, 0, &value), 0);
    EXPECT_EQ(value, 9);
}

}  // namespace
}  // namespace zerkon::testing
