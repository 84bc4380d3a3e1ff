// The out-of-process entries: Num_Form_CalcTh, Num_Form_CalcCr,
// Num_Form_CalcMy and Num_Form_CalcBr. Each has its formula checked by the
// compiler module, then hands the work to a worker program through the
// blocks of blocks.h and reads back what the worker wrote.
//
// A host's blocks have names of their own, with a random part, that the
// host hands to each worker it starts, together with a line (platform/
// process.h) over which either side learns that the other has ended. An
// answer is taken from the blocks, never from a worker's exit status, so
// that a host that ignores SIGCHLD or reaps its children itself loses
// nothing. At its first call a host removes what ended hosts of its user
// left behind; a worker that outlives its host removes the host's blocks.
//
// Every wait for a worker ends when the worker ends or dies and after a
// time limit; a worker that fails is killed and reaped, so an entry always
// returns and leaves no stray process behind. No entry shows a box.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/engine.h"
#include "ostrel.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"
#include "workers/launch.h"
#include "workers/outside.h"
#include "workers/stateword.h"

namespace ostrel::workers {

namespace {

using engine::engineState;

constexpr char kOneShotWorker[] = "$Pelnor1";
constexpr char kServingWorker[] = "$Pelnor2";
constexpr char kCommandLineWorker[] = "$Pelnor3";
constexpr char kSearchWorker[] = "$Pelnor4";
constexpr int kPathSize = 4096;

// How many pauses of a young wait pass between two looks at the serving
// worker's end and at the time.
constexpr int kPausesPerLook = 64;

// The library's process-wide records of out-of-process evaluation.
struct OutsideRecord {
    int owner = 0;  // process whose records these are (a forked child has none)
    platform::SharedBlock share;         // "$$share" while open
    platform::SharedBlock formulaStore;  // the compiler module's "$$Mekdal" while open
    char lastCompiled[engine::kFormulaSize] = {};  // empty: none
    platform::Process worker;            // the "$Pelnor2" that serves requests (id 0: none)
    char workerFormula[engine::kFormulaSize] = {};  // the formula that worker serves
    // Seams for tests.
    bool folderOverridden = false;
    char folder[kPathSize] = {};
    int64_t timeLimitOverride = 0;
};

OutsideRecord outside;

// A child forked by the host inherits the records, the mappings and the
// descriptors, but neither the worker nor the blocks are its own: it lets
// go of them without touching them. Closing its copies of the descriptors
// at once keeps them from telling the workers and other hosts that the
// parent still runs after it ended. Runs in the child right after fork.
void ForgetInheritedRecords() {
    platform::ReleaseSharedBlock(&outside.share, false);
    platform::ReleaseSharedBlock(&outside.formulaStore, false);
    platform::DropProcess(&outside.worker);
    outside.lastCompiled[0] = '\0';
    outside.workerFormula[0] = '\0';
}

__attribute__((constructor)) void ForgetRecordsInForkedChildren() {
    pthread_atfork(nullptr, nullptr, &ForgetInheritedRecords);
}

// The first call of a host (a process, or a child forked from one) makes
// the records its own and removes the blocks that ended hosts of this
// user left behind.
void ClaimRecordsForThisProcess() {
    int self = static_cast<int>(getpid());
    if (outside.owner == self) return;
    ForgetInheritedRecords();
    outside.owner = self;
    platform::RemoveAbandonedBlocks(kBlockBases, static_cast<int>(std::size(kBlockBases)));
}

int64_t Limit(int64_t normal) {
    return outside.timeLimitOverride > 0 ? outside.timeLimitOverride : normal;
}

ShareBlock *Share() { return static_cast<ShareBlock *>(outside.share.view); }

bool ServingWorkerRuns() { return outside.worker.id != 0; }

bool OpenShare() {
    if (outside.share.view != nullptr) return true;
    return platform::CreateSharedBlock(kShareBase, sizeof(ShareBlock), &outside.share);
}

// The names of this host's blocks for a worker; brent is the search's
// block, when there is one.
HostBlockNames NamesForWorkers(const platform::SharedBlock *brent = nullptr) {
    HostBlockNames names {};
    std::memcpy(names.share, outside.share.name, sizeof names.share);
    std::memcpy(names.formulaStore, outside.formulaStore.name, sizeof names.formulaStore);
    if (brent != nullptr) std::memcpy(names.brent, brent->name, sizeof names.brent);
    return names;
}

// ---- The serving worker ------------------------------------------------

// Readies the block for a new worker: the host's id at offset 40, state 0.
void PrepareShareForWorker() {
    Share()->host = static_cast<int32_t>(getpid());
    StoreState(Share(), kStateIdle);
}

// Asks the serving worker to end (state 2) and waits for it; one that
// does not end in time is killed.
void StopServingWorker() {
    if (!ServingWorkerRuns()) return;
    if (Share() != nullptr) {
        ChangeStateForWorker(Share(), kStateQuit);
        AwaitEnd(&outside.worker, Limit(kEvaluationLimit));
    } else {
        platform::KillProcess(&outside.worker);
    }
    outside.workerFormula[0] = '\0';
}

// Waits until done(state word) holds. Returns 0 then, 123 when the worker
// ended first, 124 when the limit passed (the worker is then killed).
// Either failure leaves no serving worker.
template <typename Done>
int16_t AwaitServingWorker(Done done, int64_t limit) {
    int64_t deadline = platform::MonotonicMilliseconds() + limit;
    platform::Pace pace;
    for (int pause = 1; !done(LoadState(Share())); ++pause) {
        bool young = platform::GiveWayWhileYoung(&pace);
        if (young && pause % kPausesPerLook != 0) continue;
        if (platform::AwaitProcessEnd(&outside.worker, 0)) {
            outside.workerFormula[0] = '\0';
            // It may have answered just before it ended.
            return done(LoadState(Share())) ? 0 : kWorkerVanished;
        }
        if (platform::MonotonicMilliseconds() > deadline) {
            platform::KillProcess(&outside.worker);
            outside.workerFormula[0] = '\0';
            return kWorkerTooSlow;
        }
        if (!young) platform::SleepPause(&pace);
    }
    return 0;
}

int16_t StartServingWorker() {
    PrepareShareForWorker();
    if (!StartWorker(kServingWorker, nullptr, NamesForWorkers(), &outside.worker))
        return kWorkerNotStarted;
    std::memcpy(outside.workerFormula, engineState.formula, sizeof outside.workerFormula);
    // Ready is 3; anything else it writes meanwhile (it writes nothing else)
    // is waited through as well.
    return AwaitServingWorker([](int16_t state) { return state == kStateReady; },
                              Limit(kEvaluationLimit));
}

// Hands the point to the serving worker and waits for its answer.
int16_t SendRequest(double x, double y, double z) {
    ShareBlock *share = Share();
    StoreState(share, kStateIdle);
    share->x = x;
    share->y = y;
    share->z = z;
    ChangeStateForWorker(share, kStateRequest);
    return AwaitServingWorker([](int16_t state) { return state != kStateRequest; },
                              Limit(kEvaluationLimit));
}

// A block whose name was removed while in use (the end of a user's
// session removes the user's blocks) still works for the host and for a
// worker that has it open, but a new worker cannot find it: before a new
// worker starts, such a block is replaced by a new one.
bool KeepShareNamed() {
    if (outside.share.view != nullptr && !platform::NameStandsFor(outside.share)) {
        StopServingWorker();  // it serves through the old block
        platform::ReleaseSharedBlock(&outside.share, false);
    }
    return OpenShare();
}

// The same for the compiler module's block, which is created at the first
// compile. A new block holds no formula yet: the recorded one is forgotten,
// so that the next compile step fills it.
bool KeepFormulaStoreNamed() {
    if (outside.formulaStore.view != nullptr && platform::NameStandsFor(outside.formulaStore))
        return true;
    platform::ReleaseSharedBlock(&outside.formulaStore, false);
    outside.lastCompiled[0] = '\0';
    return platform::CreateSharedBlock(kFormulaStoreBase, sizeof(FormulaStore),
                                       &outside.formulaStore);
}

// ---- Steps shared by the entries ---------------------------------------

// Copies the formula into EngineState. Returns 0, or 111 when the formula
// does not fit: a cut formula must never be compiled. The point goes to
// the worker through "$$share", never through EngineState.
int16_t CopyInput(const char *formula) {
    ClaimRecordsForThisProcess();
    engine::CopyFormula(formula);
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
// Num_Form_CalcMy: makes sure "$$share" is open (and, forNewWorker, that
// the blocks a new worker looks for stand under their names), then has the
// formula compiled unless it is the recorded one. *compiled tells whether
// the module ran. Returns the compile code (warnings count as 0).
int16_t RunCompileStep(bool forNewWorker, bool *compiled) {
    *compiled = false;
    if (!(forNewWorker ? KeepShareNamed() : OpenShare())) return kWorkerNotStarted;
    if ((forNewWorker || !IsRecordedFormula(engineState.formula)) && !KeepFormulaStoreNamed())
        return kWorkerNotStarted;
    if (IsRecordedFormula(engineState.formula)) return 0;
    *compiled = true;
    int16_t code = CompileThroughModule(engineState.formula, outside.formulaStore.name);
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

// Runs a one-shot worker on "$$share": the host's id at offset 40, no
// answer yet in the code, then the worker. The state word stays as it is:
// a serving worker may wait on it.
int16_t RunOneShotOnShare(const char *program, const char *argument) {
    Share()->host = static_cast<int32_t>(getpid());
    Share()->code = kNoAnswer;
    return RunOneShot(program, argument, NamesForWorkers(), Limit(kEvaluationLimit),
                      &Share()->code);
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
    platform::SharedBlock brent;
    if (!platform::CreateSharedBlock(kBrentBase, sizeof(BrentBlock), &brent))
        return kWorkerNotStarted;
    auto *block = static_cast<BrentBlock *>(brent.view);
    block->xlow = xlow;
    block->xhigh = xhigh;
    block->searchCode = kNoAnswer;
    int16_t code = RunOneShot(kSearchWorker, nullptr, NamesForWorkers(&brent),
                              Limit(kSearchLimit), &block->searchCode);
    int32_t answer = code;
    if (code == 0) {
        CopyRoots(block, count, roots);
        answer = engine::IsFatal(static_cast<int16_t>(block->searchCode)) ? block->searchCode : 0;
    }
    platform::ReleaseSharedBlock(&brent, true);
    return answer;
}

}  // namespace

bool CompanionFolder(const char *fileName, char *folder, int size, bool *searchFurther) {
    if (outside.folderOverridden) {
        *searchFurther = false;
        std::snprintf(folder, static_cast<size_t>(size), "%s", outside.folder);
        return true;
    }
    *searchFurther = true;
    char own[kPathSize];
    if (!platform::OwnFolder(own, sizeof own)) return false;
    ChooseCompanionFolder(fileName, own, folder, size);
    return true;
}

void ReleaseOutsideResources() {
    if (outside.owner != static_cast<int>(getpid())) return;
    ReleaseShare();
    platform::ReleaseSharedBlock(&outside.formulaStore, true);
    outside.lastCompiled[0] = '\0';
}

void UseCompanionFolderForTesting(const char *folder) {
    outside.folderOverridden = folder != nullptr;
    std::snprintf(outside.folder, sizeof outside.folder, "%s", folder ? folder : "");
}

void UseTimeLimitForTesting(int64_t milliseconds) { outside.timeLimitOverride = milliseconds; }

int ServingWorkerForTesting() {
    return outside.owner == static_cast<int>(getpid()) ? outside.worker.id : 0;
}

HostBlockNames BlockNamesForTesting() {
    return outside.owner == static_cast<int>(getpid()) ? NamesForWorkers() : HostBlockNames{};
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
    int16_t code = CopyInput(formula);
    if (ostrel::engine::IsFatal(code)) return code;
    bool compiled = false;
    code = RunCompileStep(true, &compiled);
    if (ostrel::engine::IsFatal(code)) return code;
    RecordCompiledFormula();
    ShareBlock *share = Share();
    share->x = x;
    share->y = y;
    share->z = z;
    code = RunOneShotOnShare(kOneShotWorker, nullptr);
    if (code != 0) return code;
    return DeliverAnswer(result);
}

int32_t Num_Form_CalcCr(const char *formula, double x, double y, double z, double *result) {
    int16_t code = CopyInput(formula);
    if (ostrel::engine::IsFatal(code)) return code;
    // The running worker serves one formula: another one needs a new worker.
    if (ServingWorkerRuns() && std::strcmp(outside.workerFormula, engineState.formula) != 0)
        StopServingWorker();
    bool compiled = false;
    code = RunCompileStep(!ServingWorkerRuns(), &compiled);
    if (ostrel::engine::IsFatal(code)) return code;
    RecordCompiledFormula();
    if (!ServingWorkerRuns()) {
        code = StartServingWorker();
        if (code != 0) return code;
    }
    code = SendRequest(x, y, z);
    if (code != 0) return code;
    return DeliverAnswer(result);
}

int32_t Num_Form_CalcMy(const char *formula) {
    int16_t code = CopyInput(formula);
    if (ostrel::engine::IsFatal(code)) return code;
    bool compiled = false;
    code = RunCompileStep(true, &compiled);
    if (compiled) ForgetRecordedFormula();
    if (!ostrel::engine::IsFatal(code)) {
        PrepareShareForWorker();
        code = RunOneShotOnShare(kCommandLineWorker, engineState.formula);
    }
    ReleaseShare();
    return code;
}

int32_t Num_Form_CalcBr(const char *formula, double xlow, double xhigh, int32_t *count,
                        double *roots) {
    int16_t code = CopyInput(formula);
    if (ostrel::engine::IsFatal(code)) return code;
    if (!KeepFormulaStoreNamed()) return kWorkerNotStarted;
    code = CompileThroughModule(engineState.formula, outside.formulaStore.name);
    ForgetRecordedFormula();
    if (ostrel::engine::IsFatal(code)) return code;
    return SearchThroughWorker(xlow, xhigh, count, roots);
}

}  // extern "C"
