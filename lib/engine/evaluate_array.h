// The array evaluation: a recorded formula (record.h) at many points.
//
// The steps of the record are interpreted once per chunk of points, not
// once per point: each step runs over the whole chunk in a tight loop
// (additions, products, quotients, squares and cubes in loops the compiler
// vectorises; the functions of the library called per element), on columns
// of the chunk's values. Per point it gives what the cached Num_Form_Calc
// gives at that point: the same value to the bit, the same warning (the
// last one raised), the same fatal code, and a value delivered exactly when
// the code is 0. It shows no box: the caller decides what to show.
#pragma once

#include <cstdint>

#include "engine/record.h"

namespace ostrel::engine {

// Points in one chunk at most; a caller may ask for smaller chunks.
constexpr int32_t kArrayChunkMax = 64;

// The points: x, y and z arrays of count values each; a null y or z array
// gives every point yFixed or zFixed.
struct ArrayPoints {
    const double *x = nullptr;
    const double *y = nullptr;
    const double *z = nullptr;
    double yFixed = 0.0;
    double zFixed = 0.0;
    int32_t count = 0;
};

// Where each step of the record reads and writes, for one array evaluation.
struct ArrayOperand {
    int16_t column;  // the column it reads, or -1 for a value the same at every point
    double scalar;   // that value
};

struct ArrayStepPlan {
    ArrayOperand left;
    ArrayOperand right;
    int16_t target;  // column written
};

// The columns: x, y, z, then one per value alive at once (at most one per
// value of the record).
constexpr int kArrayColumnMax = 3 + kValueMax;

// The instructions the chunks run with: the best this processor has (AVX2
// and the fused multiply-add on x86-64 processors that have them), or the
// portable ones every processor has. Both give the same values; the choice
// is there for the tests, which hold both to Num_Form_Calc.
enum class ArrayInstructions : uint8_t { kBest, kPortable };

// Whether kBest runs other instructions than kPortable on this processor.
bool ArrayRunsWideInstructions();

// The working area of array evaluations: the plan of the record's steps and
// the columns of one chunk. The caller owns it, so that evaluations may run
// side by side, each on its own area; its contents mean nothing between
// calls.
struct ArrayWork {
    ArrayInstructions instructions = ArrayInstructions::kBest;
    ArrayStepPlan plan[kStepMax];
    ArrayOperand result;
    int16_t columnOfSlot[kSlotCount];
    int16_t freeColumns[kArrayColumnMax];
    alignas(64) double columns[kArrayColumnMax][kArrayChunkMax];
    alignas(64) int16_t codes[kArrayChunkMax];
};

// Evaluates record, which must be replayable, at every point, chunkSize
// points (1 to kArrayChunkMax, clamped to that) at a time. codes[i]
// receives the code Num_Form_Calc returns at point i (0, a warning, or the
// record's fatal code); values[i] receives the value only where codes[i]
// is 0 and is left as it was elsewhere. Reads engineState.pi (acot) and
// nothing else of the engine's process-wide records; writes only work,
// values and codes.
void EvaluateArray(const EvaluationRecord &record, const ArrayPoints &points, ArrayWork &work,
                   double *values, int16_t *codes, int32_t chunkSize = kArrayChunkMax);

// The record of the formula compiled last, when the cached entries would
// replay it for text (typed as it was compiled): then an array evaluation
// of it gives what Num_Form_Calc(text, ...) gives at each point. Null when
// text would be normalised or compiled first.
const EvaluationRecord *RecordAnsweringText(const char *text);

}  // namespace ostrel::engine
