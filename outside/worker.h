// What the worker programs share: learning their host's blocks from the
// start message, finding the formula that the compiler module prepared,
// ending with the host, and evaluating with the engine.
//
// A worker is started by its host with a line (platform/process.h): the
// host's start message on it names the host's blocks, and the line hangs
// up when the host ends or replaces its program. A worker that outlives
// its host removes the host's blocks, which nobody else would remove.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"

namespace ostrel::outside {

// Exit statuses of the workers. The host reads every answer from the
// blocks; these only tell a person what happened.
constexpr int kAnswered = 0;
constexpr int kNoHostBlock = 1;    // the host's block or prepared formula is missing
constexpr int kBadArguments = 2;
constexpr int kHostEnded = 3;

// Opens the host's "$$share".
bool OpenHostShare(const workers::HostBlockNames &names, platform::SharedBlock *block);

// Reads the formula that the compiler module left for the host into
// formula (engine::kFormulaSize bytes, zero-terminated). False when there
// is none.
bool ReadPreparedFormula(const workers::HostBlockNames &names, char *formula);

// When a worker notices that its host has ended.
enum class HostWatch {
    AtTheEnd,    // as it finishes: for a worker that answers at once
    Throughout,  // at once, from a thread of its own: for one that may wait or work long
};

// Runs work(names) for the host that started this program, with the names
// of the host's blocks from its start message and message boxes silenced.
// Once the host has ended, its blocks are removed and the program ends
// with kHostEnded. Returns work's exit status, or kNoHostBlock when this
// program was not started by a host.
int RunForHost(HostWatch watch, const std::function<int(const workers::HostBlockNames &)> &work);

// Evaluates formula at the request's x, y, z with the engine, without
// boxes, and writes the result and the code into the block. A fatal code
// leaves the result 0.
void AnswerRequest(const char *formula, workers::ShareBlock *share);


}  // namespace ostrel::outside
