// What the worker programs share: finding their host's blocks and the
// formula that the compiler module prepared, watching the host, and
// evaluating with the engine.
//
// A worker is started by its host directly, so its parent is the host:
// the host's blocks carry the parent's process id in their names, and a
// worker whose parent changes knows that its host has ended.
#pragma once

#include "engine/engine.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"

namespace ostrel::outside {

// Exit statuses of the workers. The host counts anything but kAnswered as
// a worker that ended without answering.
constexpr int kAnswered = 0;
constexpr int kNoHostBlock = 1;    // the host's block or prepared formula is missing
constexpr int kBadArguments = 2;
constexpr int kHostEnded = 3;

// The process id of the host: the parent that started this worker.
int HostProcess();

// Whether the host still runs: a worker's parent changes when it ends.
bool HostIsAlive(int host);

// Opens the host's "$$share" and checks that its host field names host.
bool OpenHostShare(int host, platform::SharedBlock *block);

// Reads the formula that the compiler module left for host into formula
// (engine::kFormulaSize bytes, zero-terminated). False when there is none.
bool ReadPreparedFormula(int host, char *formula);

// Removes the blocks of a host that has ended (share may be closed).
void RemoveBlocksOfEndedHost(int host, platform::SharedBlock *share);

// Evaluates formula at the request's x, y, z with the engine, without
// boxes, and writes the result and the code into the block. A fatal code
// leaves the result 0.
void AnswerRequest(const char *formula, workers::ShareBlock *share);

// Replaces the library's message box by one that shows nothing: a worker
// has no user to answer a box and must never wait for one.
void SilenceMessageBoxes();

}  // namespace ostrel::outside
