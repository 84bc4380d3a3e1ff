// libMekdal.so: the compiler module of the out-of-process entries. Its
// export Compile checks a formula with the engine's own stages (copy,
// normalisation and compilation) and leaves the accepted text in the block
// that the library named through UseFormulaStore before the call, where
// this host's workers find it. It keeps an EngineState of its own.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/stages.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"
#include "workers/outside.h"

namespace {

using namespace ostrel;

// The text is copied, normalised and compiled, never evaluated; nothing is
// shown, and this module's EngineState keeps no compile cache.
constexpr engine::StopRules kCheckTextRules{false, false, false, false, engine::CompileCache::kIgnore,
                                            engine::Delivery::kNever};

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
    const int16_t code = engine::RunStages(formula, engine::Variables{0.0, 0.0, 0.0}, kCheckTextRules, nullptr);
    if (engine::IsFatal(code)) return code;
    if (!LeaveFormulaForWorkers(formula)) return workers::kWorkerNotStarted;
    return engine::kSuccess;
}
