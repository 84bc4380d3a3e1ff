#include "worker.h"

#include <unistd.h>

#include <cstring>

#include "ostrel.h"

namespace ostrel::outside {

namespace {

void ShowNothing(const char *, const char *, int) {}

}  // namespace

int HostProcess() { return static_cast<int>(getppid()); }

bool HostIsAlive(int host) { return static_cast<int>(getppid()) == host; }

bool OpenHostShare(int host, platform::SharedBlock *block) {
    char name[platform::kBlockNameSize];
    platform::BlockName(workers::kShareBase, host, name);
    if (!platform::OpenSharedBlock(name, sizeof(workers::ShareBlock), block)) return false;
    if (static_cast<workers::ShareBlock *>(block->view)->host == host) return true;
    platform::ReleaseSharedBlock(block, false);
    return false;
}

bool ReadPreparedFormula(int host, char *formula) {
    char name[platform::kBlockNameSize];
    platform::BlockName(workers::kFormulaStoreBase, host, name);
    platform::SharedBlock block;
    if (!platform::OpenSharedBlock(name, sizeof(workers::FormulaStore), &block)) return false;
    const auto *store = static_cast<const workers::FormulaStore *>(block.view);
    static_assert(sizeof store->formula <= engine::kFormulaSize);
    std::memcpy(formula, store->formula, sizeof store->formula);
    formula[sizeof store->formula - 1] = '\0';
    platform::ReleaseSharedBlock(&block, false);
    return true;
}

void RemoveBlocksOfEndedHost(int host, platform::SharedBlock *share) {
    platform::ReleaseSharedBlock(share, true);
    char name[platform::kBlockNameSize];
    platform::BlockName(workers::kFormulaStoreBase, host, name);
    platform::SharedBlock store;
    if (platform::OpenSharedBlock(name, sizeof(workers::FormulaStore), &store))
        platform::ReleaseSharedBlock(&store, true);
}

void AnswerRequest(const char *formula, workers::ShareBlock *share) {
    int16_t code = engine::CheckFormula(formula, share->x, share->y, share->z);
    share->result = engine::IsFatal(code) ? 0.0 : engine::engineState.result;
    share->code = code;
}

void SilenceMessageBoxes() { Num_Form_SetMessageBox(&ShowNothing); }

}  // namespace ostrel::outside
