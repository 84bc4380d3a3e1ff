// What the worker programs share: learning their host's blocks from the
// start message, finding the formula that the compiler module prepared,
// ending with the host, and evaluating with the engine.
//
// A worker is started by its host with a line (platform/process.h): the
// host's start message on it names the host's blocks, and the line hangs
// up when the host ends or replaces its program. A worker that outlives
// its host removes the host's blocks, which nobody else would remove.
#pragma once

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

// Reads the names of the host's blocks from its start message. False when
// this program was not started by a host.
bool ReadHostBlockNames(workers::HostBlockNames *names);

// Opens the host's "$$share".
bool OpenHostShare(const workers::HostBlockNames &names, platform::SharedBlock *block);

// Reads the formula that the compiler module left for the host into
// formula (engine::kFormulaSize bytes, zero-terminated). False when there
// is none.
bool ReadPreparedFormula(const workers::HostBlockNames &names, char *formula);

// Starts a thread that waits for the end of the host, then removes the
// host's blocks and ends this program (kHostEnded): for a worker that may
// wait or work long.
void EndWithHost(const workers::HostBlockNames &names);

// As the worker finishes: when the host has ended meanwhile, removes its
// blocks. Returns status.
int Finish(const workers::HostBlockNames &names, int status);

// Evaluates formula at the request's x, y, z with the engine, without
// boxes, and writes the result and the code into the block. A fatal code
// leaves the result 0.
void AnswerRequest(const char *formula, workers::ShareBlock *share);

// Replaces the library's message box by one that shows nothing: a worker
// has no user to answer a box and must never wait for one.
void SilenceMessageBoxes();

}  // namespace ostrel::outside
