// What a compiled formula of the reentrant interface holds, and the lock
// around the engine's process-wide record that compiling takes.
//
// A compiled formula is the record (engine/record.h) that the engine's
// compile of its text made, copied out of the engine: evaluating it replays
// the copy on the caller's own slots, so that any number of threads
// evaluate it at once without touching anything process-wide. A record
// that could not be made replays nothing; such a formula is evaluated on
// its text by the engine, under the lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/engine.h"
#include "engine/record.h"
#include "ostrel.h"

struct ostrel_formula {
    ostrel::engine::EvaluationRecord record;
    int16_t prefix;  // slots an evaluation copies from the record (ReplayPrefix)
    char text[ostrel::engine::kFormulaSize];  // code page 932, as compiled
};

namespace ostrel::handles {

// Held while the engine's record serves a compiled formula.
std::mutex &EngineLock();

// The code and value of formula at (x, y, z) as Num_Form_Calc gives them;
// *value is written with code 0 and with a warning (the fallback value).
int32_t EvaluatePoint(const ostrel_formula &formula, double x, double y, double z, double *value);

// Fills error (when not null) for code, in the language it asks for, with
// no place.
void SetError(ostrel_error *error, int32_t code);

}  // namespace ostrel::handles
