// zerkon-batch: solves the built-in equation x^3-3*x+1 = 0 for x between
// -10 and 10, shows the return code and the roots, waits for Enter and
// ends.
#pragma once

#include <cstdint>

#include "console.h"
#include "screen.h"

namespace zerkon::batch {

// The result screen after the console has been cleared. Any code other
// than 0, warnings included, replaces the count and the roots by the
// error line.
void WriteResultScreen(const console::Console &console, const char *equation,
                       std::int32_t returnCode, std::int32_t rootCount,
                       const double (&roots)[console::kRootArraySize]);

// Runs the search once, shows the result and waits for one character;
// returns the exit code (always 0).
int RunBatch(const console::Console &console);

}  // namespace zerkon::batch
