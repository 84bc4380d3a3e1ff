#include "worker.h"

#include <unistd.h>

#include <cstring>
#include <thread>

#include "ostrel.h"
#include "platform/process.h"

namespace ostrel::outside {

namespace {

void ShowNothing(const char *, const char *, int) {}

// How long the host's blocks may stay held after its line hung up: the
// host's descriptors close one after the other as it ends.
constexpr int64_t kHostLetGoMilliseconds = 1000;

// Removes the blocks of a host that has ended. Only abandoned blocks go:
// a block that a running process still holds stays.
void RemoveBlocksOfEndedHost(const workers::HostBlockNames &names) {
    for (const char *name : {names.share, names.formulaStore, names.brent}) {
        if (name[0] != '\0') platform::RemoveAbandonedBlock(name, kHostLetGoMilliseconds);
    }
}

// Reads the names of the host's blocks from its start message. False when
// this program was not started by a host.
bool ReadHostBlockNames(workers::HostBlockNames *names) {
    if (!platform::ReadStartMessage(names, sizeof *names)) return false;
    names->share[sizeof names->share - 1] = '\0';
    names->formulaStore[sizeof names->formulaStore - 1] = '\0';
    names->brent[sizeof names->brent - 1] = '\0';
    return true;
}

// Waits for the end of the host in a thread of its own, then removes the
// host's blocks and ends this program.
void EndWithHost(const workers::HostBlockNames &names) {
    std::thread([names] {
        platform::AwaitStarterEnd(-1);
        RemoveBlocksOfEndedHost(names);
        _exit(kHostEnded);
    }).detach();
}

// As the worker finishes: when the host has ended meanwhile, removes its
// blocks.
int Finish(const workers::HostBlockNames &names, int status) {
    if (platform::AwaitStarterEnd(0)) {
        RemoveBlocksOfEndedHost(names);
        return kHostEnded;
    }
    return status;
}

}  // namespace

int RunForHost(HostWatch watch, const std::function<int(const workers::HostBlockNames &)> &work) {
    // A worker has no user to answer a box and must never wait for one.
    Num_Form_SetMessageBox(&ShowNothing);
    workers::HostBlockNames names;
    if (!ReadHostBlockNames(&names)) return kNoHostBlock;
    if (watch == HostWatch::Throughout) EndWithHost(names);
    return Finish(names, work(names));
}

bool OpenHostShare(const workers::HostBlockNames &names, platform::SharedBlock *block) {
    return platform::OpenSharedBlock(names.share, sizeof(workers::ShareBlock), block);
}

bool ReadPreparedFormula(const workers::HostBlockNames &names, char *formula) {
    platform::SharedBlock block;
    if (!platform::OpenSharedBlock(names.formulaStore, sizeof(workers::FormulaStore), &block))
        return false;
    const auto *store = static_cast<const workers::FormulaStore *>(block.view);
    static_assert(sizeof store->formula <= engine::kFormulaSize);
    std::memcpy(formula, store->formula, sizeof store->formula);
    formula[sizeof store->formula - 1] = '\0';
    platform::ReleaseSharedBlock(&block, false);
    return true;
}

void AnswerRequest(const char *formula, workers::ShareBlock *share) {
    double value = 0.0;  // what a fatal code answers
    const int16_t code = engine::CheckFormula(formula, share->x, share->y, share->z, &value);
    share->result = value;
    share->code = code;
}

}  // namespace ostrel::outside
