// Starting a worker program for this host and waiting for its end.
#pragma once

#include <cstdint>

#include "platform/process.h"
#include "workers/blocks.h"

namespace ostrel::workers {

// Starts program (found in the companion folder, then, when the library
// searches further, on PATH) with argument (or none when nullptr), handing
// it the names of the host's blocks. False when it cannot be started.
bool StartWorker(const char *program, const char *argument, const HostBlockNames &names,
                 platform::Process *worker);

enum class Ending { Ended, TimedOut };

// Waits until the worker ends or limit milliseconds pass (then it is
// killed and reaped).
Ending AwaitEnd(platform::Process *worker, int64_t limit);

// Runs a one-shot worker to its end. 0 when it wrote its answer, which
// turns *answerCode from kNoAnswer into the worker's code; 122 when it
// cannot be started, 123 when it ended without answering, 124 when it was
// too slow.
int16_t RunOneShot(const char *program, const char *argument, const HostBlockNames &names,
                   int64_t limit, const int32_t *answerCode);

}  // namespace ostrel::workers
