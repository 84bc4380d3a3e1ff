// The out-of-process entries: Num_Form_CalcTh, Num_Form_CalcCr,
// Num_Form_CalcMy and Num_Form_CalcBr. Each has its formula checked by the
// compiler module, then hands the work to a worker program through the
// blocks of blocks.h and reads back what the worker wrote.
//
// Every wait for a worker ends when the worker ends or dies and after a
// time limit; a worker that fails is killed and reaped, so an entry always
// returns and leaves no stray process behind. No entry shows a box.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "ostrel.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"
#include "workers/outside.h"

namespace ostrel::workers {

namespace {

using engine::engineState;

constexpr char kOneShotWorker[] = "$Pelnor1";
constexpr char kServingWorker[] = "$Pelnor2";
constexpr char kCommandLineWorker[] = "$Pelnor3";
constexpr char kSearchWorker[] = "$Pelnor4";
constexpr int kPathSize = 4096;

// The library's process-wide records of out-of-process evaluation.
struct OutsideRecord {
    int owner = 0;  // process whose records these are (a forked child has none)
    platform::SharedBlock share;                // "$$share" while open
    char lastCompiled[engine::kFormulaSize] = {};  // empty: none
    bool workerRunning = false;                 // a "$Pelnor2" serves requests
    platform::ProcessId worker = 0;
    char workerFormula[engine::kFormulaSize] = {};  // the formula that worker serves
    // Seams for tests.
    bool folderOverridden = false;
    char folder[kPathSize] = {};
    int64_t timeLimitOverride = 0;
};

OutsideRecord outside;

// A child forked by the host inherits the records and the mappings, but
// neither the worker nor the blocks are its own: it starts afresh.
void ClaimRecordsForThisProcess() {
    int self = static_cast<int>(getpid());
    if (outside.owner == self) return;
    if (outside.share.view != nullptr) platform::ReleaseSharedBlock(&outside.share, false);
    outside.owner = self;
    outside.lastCompiled[0] = '\0';
    outside.workerRunning = false;
    outside.worker = 0;
    outside.workerFormula[0] = '\0';
}

int64_t Limit(int64_t normal) {
    return outside.timeLimitOverride > 0 ? outside.timeLimitOverride : normal;
}

ShareBlock *Share() { return static_cast<ShareBlock *>(outside.share.view); }

bool OpenShare() {
    if (outside.share.view != nullptr) return true;
    char name[platform::kBlockNameSize];
    platform::BlockName(kShareBase, getpid(), name);
    return platform::CreateSharedBlock(name, sizeof(ShareBlock), &outside.share);
}

// ---- Worker processes ------------------------------------------------

bool StartWorker(const char *program, const char *argument, platform::ProcessId *pid) {
    char folder[kPathSize];
    bool searchFurther = true;
    bool known = CompanionFolder(folder, sizeof folder, &searchFurther);
    char path[kPathSize];
    if (!platform::FindProgram(program, known ? folder : nullptr, searchFurther, path,
                               sizeof path))
        return false;
    char programName[kPathSize];
    std::snprintf(programName, sizeof programName, "%s", program);
    char *argv[] = {programName, const_cast<char *>(argument), nullptr};
    return platform::StartProcess(path, argv, pid);
}

enum class Ending { Ended, TimedOut };

// Waits until the worker ends (its exit code in *exitCode) or the limit
// passes (then it is killed and reaped).
Ending AwaitEnd(platform::ProcessId pid, int64_t limit, int *exitCode) {
    int64_t deadline = platform::MonotonicMilliseconds() + limit;
    int round = 0;
    while (!platform::ProcessHasEnded(pid, exitCode)) {
        if (platform::MonotonicMilliseconds() > deadline) {
            platform::KillProcess(pid);
            return Ending::TimedOut;
        }
        platform::PollPause(&round);
    }
    return Ending::Ended;
}

// Runs a one-shot worker to its end. 0 when it ended normally.
int16_t RunOneShot(const char *program, const char *argument, int64_t limit) {
    platform::ProcessId pid = 0;
    if (!StartWorker(program, argument, &pid)) return kWorkerNotStarted;
    int exitCode = 0;
    if (AwaitEnd(pid, limit, &exitCode) == Ending::TimedOut) return kWorkerTooSlow;
    return exitCode == 0 ? 0 : kWorkerVanished;
}

// Readies the block for a new worker: the host's id at offset 40, state 0.
void PrepareShareForWorker() {
    Share()->host = static_cast<int32_t>(getpid());
    StoreState(Share(), kStateIdle);
}

void ForgetServingWorker() {
    outside.workerRunning = false;
    outside.worker = 0;
    outside.workerFormula[0] = '\0';
}

// Asks the serving worker to end (state 2) and waits for it; one that
// does not end in time is killed.
void StopServingWorker() {
    if (!outside.workerRunning) return;
    int exitCode = 0;
    if (Share() != nullptr) {
        StoreState(Share(), kStateQuit);
        AwaitEnd(outside.worker, Limit(kEvaluationLimit), &exitCode);
    } else {
        platform::KillProcess(outside.worker);
    }
    ForgetServingWorker();
}

// Polls the state word while it reads busy. Returns 0 when it changed,
// 123 when the worker ended first, 124 when the limit passed (the worker
// is then killed). Either failure leaves no serving worker.
int16_t AwaitStateChange(int16_t busy, int64_t limit) {
    int64_t deadline = platform::MonotonicMilliseconds() + limit;
    int round = 0;
    while (LoadState(Share()) == busy) {
        int exitCode = 0;
        if (platform::ProcessHasEnded(outside.worker, &exitCode)) {
            ForgetServingWorker();
            // It may have answered just before it ended.
            return LoadState(Share()) != busy ? 0 : kWorkerVanished;
        }
        if (platform::MonotonicMilliseconds() > deadline) {
            platform::KillProcess(outside.worker);
            ForgetServingWorker();
            return kWorkerTooSlow;
        }
        platform::PollPause(&round);
    }
    return 0;
}

int16_t StartServingWorker() {
    PrepareShareForWorker();
    platform::ProcessId pid = 0;
    if (!StartWorker(kServingWorker, nullptr, &pid)) return kWorkerNotStarted;
    outside.workerRunning = true;
    outside.worker = pid;
    std::memcpy(outside.workerFormula, engineState.formula, sizeof outside.workerFormula);
    // Ready is 3; anything else it writes meanwhile (it writes nothing else)
    // is waited through as well.
    int64_t deadline = platform::MonotonicMilliseconds() + Limit(kEvaluationLimit);
    while (LoadState(Share()) != kStateReady) {
        int16_t code = AwaitStateChange(LoadState(Share()),
                                        deadline - platform::MonotonicMilliseconds());
        if (code != 0) return code;
    }
    return 0;
}

int16_t SendRequest() {
    ShareBlock *share = Share();
    StoreState(share, kStateIdle);
    share->x = engineState.x;
    share->y = engineState.y;
    share->z = engineState.z;
    StoreState(share, kStateRequest);
    return AwaitStateChange(kStateRequest, Limit(kEvaluationLimit));
}

// ---- Steps shared by the entries ---------------------------------------

// Copies the formula (and the point) into EngineState. Returns 0, or 111
// when the formula does not fit: a cut formula must never be compiled.
int16_t CopyInput(const char *formula, double x, double y, double z) {
    ClaimRecordsForThisProcess();
    engine::CopyFormula(formula);
    engineState.x = x;
    engineState.y = y;
    engineState.z = z;
    return engineState.returnCode;
}

bool IsRecordedFormula(const char *formula) {
    return outside.lastCompiled[0] != '\0' && std::strcmp(outside.lastCompiled, formula) == 0;
}

void RecordCompiledFormula() {
    std::memcpy(outside.lastCompiled, engineState.formula, sizeof outside.lastCompiled);
}

// After the compiler module saw a formula without it being recorded, the
// workers' formula is no longer the recorded one.
void ForgetRecordedFormula() { outside.lastCompiled[0] = '\0'; }

// The compile step of Num_Form_CalcTh, Num_Form_CalcCr and
// Num_Form_CalcMy: makes sure "$$share" is open, then has the formula
// compiled unless it is the recorded one. *compiled tells whether the
// module ran. Returns the compile code (warnings count as 0).
int16_t RunCompileStep(bool *compiled) {
    *compiled = false;
    if (!OpenShare()) return kWorkerNotStarted;
    if (IsRecordedFormula(engineState.formula)) return 0;
    *compiled = true;
    int16_t code = CompileThroughModule(engineState.formula);
    return engine::IsFatal(code) ? code : 0;
}

void ReleaseShare() {
    StopServingWorker();
    platform::ReleaseSharedBlock(&outside.share, true);
}

int32_t DeliverAnswer(double *result) {
    if (result != nullptr) *result = Share()->result;
    return Share()->code;
}

// ---- Num_Form_CalcBr ---------------------------------------------------

void CopyRoots(const BrentBlock *block, int32_t *count, double *roots) {
    int32_t found = block->count;
    if (found < 0) found = 0;
    if (found > kBrentRootRoom) found = kBrentRootRoom;
    if (count != nullptr) *count = found;
    if (roots != nullptr) std::memcpy(roots, block->roots, sizeof(double) * found);
}

int32_t SearchThroughWorker(double xlow, double xhigh, int32_t *count, double *roots) {
    char name[platform::kBlockNameSize];
    platform::BlockName(kBrentBase, getpid(), name);
    platform::SharedBlock brent;
    if (!platform::CreateSharedBlock(name, sizeof(BrentBlock), &brent)) return kWorkerNotStarted;
    auto *block = static_cast<BrentBlock *>(brent.view);
    block->xlow = xlow;
    block->xhigh = xhigh;
    int16_t code = RunOneShot(kSearchWorker, nullptr, Limit(kSearchLimit));
    int32_t answer = code;
    if (code == 0) {
        CopyRoots(block, count, roots);
        answer = engine::IsFatal(static_cast<int16_t>(block->searchCode)) ? block->searchCode : 0;
    }
    platform::ReleaseSharedBlock(&brent, true);
    return answer;
}

}  // namespace

bool CompanionFolder(char *folder, int size, bool *searchFurther) {
    if (outside.folderOverridden) {
        *searchFurther = false;
        std::snprintf(folder, static_cast<size_t>(size), "%s", outside.folder);
        return true;
    }
    *searchFurther = true;
    return platform::OwnFolder(folder, static_cast<size_t>(size));
}

void ReleaseOutsideResources() {
    if (outside.owner != static_cast<int>(getpid())) return;
    ReleaseShare();
    char name[platform::kBlockNameSize];
    platform::BlockName(kFormulaStoreBase, getpid(), name);
    platform::SharedBlock store;
    if (platform::OpenSharedBlock(name, sizeof(FormulaStore), &store))
        platform::ReleaseSharedBlock(&store, true);
    outside.lastCompiled[0] = '\0';
}

void UseCompanionFolderForTesting(const char *folder) {
    outside.folderOverridden = folder != nullptr;
    std::snprintf(outside.folder, sizeof outside.folder, "%s", folder ? folder : "");
}

void UseTimeLimitForTesting(int64_t milliseconds) { outside.timeLimitOverride = milliseconds; }

int ServingWorkerForTesting() {
    return outside.workerRunning && outside.owner == static_cast<int>(getpid()) ? outside.worker
                                                                                  : 0;
}

namespace {

// The library stops its worker and removes its blocks when it is
// unloaded (or its host ends normally).
__attribute__((destructor)) void ReleaseAtUnload() { ReleaseOutsideResources(); }

}  // namespace

}  // namespace ostrel::workers

using namespace ostrel::workers;

extern "C" {

int32_t Num_Form_CalcTh(const char *formula, double x, double y, double z, double *result) {
    int16_t code = CopyInput(formula, x, y, z);
    if (ostrel::engine::IsFatal(code)) return code;
    bool compiled = false;
    code = RunCompileStep(&compiled);
    if (ostrel::engine::IsFatal(code)) return code;
    RecordCompiledFormula();
    ShareBlock *share = Share();
    share->host = static_cast<int32_t>(getpid());
    share->x = x;
    share->y = y;
    share->z = z;
    code = RunOneShot(kOneShotWorker, nullptr, Limit(kEvaluationLimit));
    if (code != 0) return code;
    return DeliverAnswer(result);
}

int32_t Num_Form_CalcCr(const char *formula, double x, double y, double z, double *result) {
    int16_t code = CopyInput(formula, x, y, z);
    if (ostrel::engine::IsFatal(code)) return code;
    // The running worker serves one formula: another one needs a new worker.
    if (outside.workerRunning && std::strcmp(outside.workerFormula, engineState.formula) != 0)
        StopServingWorker();
    bool compiled = false;
    code = RunCompileStep(&compiled);
    if (ostrel::engine::IsFatal(code)) return code;
    RecordCompiledFormula();
    if (!outside.workerRunning) {
        code = StartServingWorker();
        if (code != 0) return code;
    }
    code = SendRequest();
    if (code != 0) return code;
    return DeliverAnswer(result);
}

int32_t Num_Form_CalcMy(const char *formula) {
    int16_t code = CopyInput(formula, engineState.x, engineState.y, engineState.z);
    if (ostrel::engine::IsFatal(code)) return code;
    bool compiled = false;
    code = RunCompileStep(&compiled);
    if (compiled) ForgetRecordedFormula();
    if (ostrel::engine::IsFatal(code)) {
        ReleaseShare();
        return code;
    }
    PrepareShareForWorker();
    code = RunOneShot(kCommandLineWorker, engineState.formula, Limit(kEvaluationLimit));
    ReleaseShare();
    return code;
}

int32_t Num_Form_CalcBr(const char *formula, double xlow, double xhigh, int32_t *count,
                        double *roots) {
    int16_t code = CopyInput(formula, engineState.x, engineState.y, engineState.z);
    if (ostrel::engine::IsFatal(code)) return code;
    code = CompileThroughModule(engineState.formula);
    ForgetRecordedFormula();
    if (ostrel::engine::IsFatal(code)) return code;
    return SearchThroughWorker(xlow, xhigh, count, roots);
}

}  // extern "C"
