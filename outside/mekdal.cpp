// libMekdal.so: the compiler module of the out-of-process entries. Its
// export Compile checks a formula with the engine's own stages
// (normalisation and compilation) and leaves the accepted text in the block
// that the library named through UseFormulaStore before the call, where
// this host's workers find it. It keeps an EngineState of its own.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"
#include "workers/outside.h"

namespace {

using namespace ostrel;

// The block for the accepted formula, named by the library for this load
// of the module; empty until then.
char formulaStore[platform::kBlockNameSize] = {};

bool LeaveFormulaForWorkers(const char *formula) {
    platform::SharedBlock block;
    if (!platform::OpenSharedBlock(formulaStore, sizeof(workers::FormulaStore), &block))
        return false;
    auto *store = static_cast<workers::FormulaStore *>(block.view);
    std::strncpy(store->formula, formula, sizeof store->formula - 1);
    platform::ReleaseSharedBlock(&block, false);
    return true;
}

}  // namespace

// Names the block where Compile leaves the accepted formula.
extern "C" __attribute__((visibility("default"))) void UseFormulaStore(const char *name) {
    std::snprintf(formulaStore, sizeof formulaStore, "%s", name != nullptr ? name : "");
}

// Returns 0 when the formula is accepted, or the engine's fatal code (100,
// 102, 103, 104, 111, 112), or 122 when the text cannot be left for the
// workers.
extern "C" __attribute__((visibility("default"))) int32_t Compile(const char *formula) {
    engine::CopyFormula(formula);
    if (engine::IsFatal(engine::engineState.returnCode)) return engine::engineState.returnCode;
    engine::NormaliseFormula();
    if (engine::IsFatal(engine::engineState.returnCode)) return engine::engineState.returnCode;
    engine::CompileFormula();
    if (engine::IsFatal(engine::engineState.returnCode)) return engine::engineState.returnCode;
    if (!LeaveFormulaForWorkers(formula)) return workers::kWorkerNotStarted;
    return engine::kSuccess;
}
