// EvaluateArray: the steps of a record run once per chunk of points, each
// over the whole chunk (see evaluate_array.h).
//
// First a plan: every operand of every step becomes a column (x, y or z
// from the caller's arrays, or the column of a value computed earlier) or a
// value that is the same at every point (a literal, 0, a fixed y or z).
// A value's column is taken when a step first writes it and given back after
// its last read, so a chunk touches only as many columns as the formula
// holds values at once. Then each chunk runs the steps in order; every
// point's code is the last warning any step raised there.
//
// Each step computes exactly what the replay computes per point (the same
// routines where one exists: Power, FunctionValue): vector instructions
// round each addition, product, quotient and square root as the scalar
// ones do, and nothing is fused (the engine is built with -ffp-contract=off).
#include "engine/evaluate_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/engine.h"
#include "engine/function_values.h"
#include "engine/operators.h"
#include "engine/power.h"

namespace ostrel::engine {

namespace {

constexpr int16_t kNoColumn = -1;
constexpr int16_t kColumnX = 0;
constexpr int16_t kColumnY = 1;
constexpr int16_t kColumnZ = 2;
constexpr int16_t kFirstValueColumn = 3;

bool IsValueSlot(int16_t slot) { return slot >= kSlotFirstValue && slot < kSlotCount; }
bool IsOperation(StepKind kind) { return kind < kStepCopy; }

// ---- The plan --------------------------------------------------------------

struct Planner {
    const EvaluationRecord &rec;
    const ArrayPoints &points;
    ArrayWork &work;
    int16_t lastRead[kSlotCount];
    int freeCount = 0;
    int16_t nextFresh = kFirstValueColumn;

    ArrayOperand Operand(int16_t slot) const {
        switch (slot) {
            case kSlotX: return {kColumnX, 0.0};
            case kSlotY: return points.y != nullptr ? ArrayOperand{kColumnY, 0.0} : ArrayOperand{kNoColumn, points.yFixed};
            case kSlotZ: return points.z != nullptr ? ArrayOperand{kColumnZ, 0.0} : ArrayOperand{kNoColumn, points.zFixed};
            default: break;
        }
        // A value slot that no step wrote holds what the replay would find
        // there; the recorder never reads one.
        if (IsValueSlot(slot) && work.columnOfSlot[slot] != kNoColumn) return {work.columnOfSlot[slot], 0.0};
        return {kNoColumn, rec.slots[slot]};
    }

    // Only the slots the steps name are reset: a plan costs in proportion
    // to the record, not to the size of its tables.
    void ResetSlotsOfSteps() {
        for (int16_t i = 0; i < rec.stepCount; ++i) {
            const Step &step = rec.steps[i];
            for (int16_t slot : {step.target, step.left, step.right}) {
                lastRead[slot] = -1;
                work.columnOfSlot[slot] = kNoColumn;
            }
        }
        lastRead[rec.resultSlot] = -1;
        work.columnOfSlot[rec.resultSlot] = kNoColumn;
    }

    void NoteReads() {
        for (int16_t i = 0; i < rec.stepCount; ++i) {
            const Step &step = rec.steps[i];
            lastRead[step.left] = i;
            if (IsOperation(step.kind)) lastRead[step.right] = i;
        }
        lastRead[rec.resultSlot] = rec.stepCount;  // the result stays to the end
    }

    int16_t TakeColumn() { return freeCount > 0 ? work.freeColumns[--freeCount] : nextFresh++; }

    void GiveBackAfter(int16_t slot, int16_t step) {
        if (!IsValueSlot(slot) || lastRead[slot] != step) return;
        const int16_t column = work.columnOfSlot[slot];
        if (column == kNoColumn) return;
        work.columnOfSlot[slot] = kNoColumn;
        work.freeColumns[freeCount++] = column;
    }

    void Make() {
        ResetSlotsOfSteps();
        NoteReads();
        for (int16_t i = 0; i < rec.stepCount; ++i) {
            const Step &step = rec.steps[i];
            ArrayStepPlan &plan = work.plan[i];
            plan.left = Operand(step.left);
            plan.right = IsOperation(step.kind) ? Operand(step.right) : ArrayOperand{kNoColumn, 0.0};
            // A function applied to a value writes it in place; every other
            // step writes a column of its own, never one it reads, so that
            // a step may read its operands after writing part of its target.
            int16_t &target = work.columnOfSlot[step.target];
            if (target == kNoColumn) target = TakeColumn();
            plan.target = target;
            if (step.left != step.target) GiveBackAfter(step.left, i);
            if (IsOperation(step.kind) && step.right != step.target && step.right != step.left) {
                GiveBackAfter(step.right, i);
            }
        }
        work.result = Operand(rec.resultSlot);
    }
};

// ---- The kernels: one step over one chunk ------------------------------------
//
// Everything from here to RunChunk is inlined into RunChunk, which is built
// twice: for any x86-64 (or other) processor, and for processors with AVX2
// and the fused multiply-add, where the loops run four points at a time and
// squares and cubes find their exact products with the fused multiply-add.
// Both compute the same values (see power.h).
#define ZERKON_KERNEL [[gnu::always_inline]] inline

struct Chunk {
    const double *columnStart[3];  // x, y and z of the chunk in the caller's arrays
    ArrayWork *work;
    int32_t size;

    const double *Column(int16_t column) const {
        return column < kFirstValueColumn ? columnStart[column] : work->columns[column];
    }
    double *Target(int16_t column) const { return work->columns[column]; }
};

// An operand of a kernel: a column, or one value for every point.
struct Column {
    const double *values;
    double At(int i) const { return values[i]; }
};
struct Scalar {
    double value;
    double At(int) const { return value; }
};

template <class Left, class Right, class Apply>
ZERKON_KERNEL void Binary(Left left, Right right, double *out, int n, Apply apply) {
    for (int i = 0; i < n; ++i) out[i] = apply(left.At(i), right.At(i));
}

// Runs apply over the chunk with each operand as a column or a scalar, so
// that every loop is plain enough for the compiler to vectorise.
template <class Apply>
ZERKON_KERNEL void OverOperands(const Chunk &chunk, const ArrayStepPlan &plan, Apply apply) {
    double *out = chunk.Target(plan.target);
    const int n = chunk.size;
    const bool leftColumn = plan.left.column != kNoColumn;
    const bool rightColumn = plan.right.column != kNoColumn;
    if (leftColumn && rightColumn) {
        Binary(Column{chunk.Column(plan.left.column)}, Column{chunk.Column(plan.right.column)}, out, n, apply);
    } else if (leftColumn) {
        Binary(Column{chunk.Column(plan.left.column)}, Scalar{plan.right.scalar}, out, n, apply);
    } else if (rightColumn) {
        Binary(Scalar{plan.left.scalar}, Column{chunk.Column(plan.right.column)}, out, n, apply);
    } else {
        Binary(Scalar{plan.left.scalar}, Scalar{plan.right.scalar}, out, n, apply);
    }
}

// Divide of operators.h, with its warning per point.
ZERKON_KERNEL void DivideStep(const Chunk &chunk, const ArrayStepPlan &plan) {
    int16_t *codes = chunk.work->codes;
    OverOperands(chunk, plan, [](double left, double right) {
        return left / (right == 0.0 ? kZeroDivisor : right);
    });
    const int n = chunk.size;
    if (plan.right.column == kNoColumn) {
        if (plan.right.scalar == 0.0) std::fill(codes, codes + n, kDivisionByZero);
        return;
    }
    const double *right = chunk.Column(plan.right.column);
    for (int i = 0; i < n; ++i) codes[i] = right[i] == 0.0 ? kDivisionByZero : codes[i];
}

// Squares and cubes of a column, as SquareOrCube computes them: the exact
// product over the whole chunk first, in a loop without branches, then pow
// at the few points too near halfway (or outside the bases the product
// covers).
template <class Product, int kExponent>
ZERKON_KERNEL void SquareOrCubeColumn(const double *base, double *out, int n) {
    int64_t needsPow[kArrayChunkMax];
    for (int i = 0; i < n; ++i) {
        const double b = base[i];
        const double magnitude = std::fabs(b);
        const bool inRange = (magnitude >= power::kSmallestBase) & (magnitude <= power::kLargestBase);
        const double square = b * b;
        const double squareError = Product::Error(b, b, square);
        double rounded = square;
        double residual = squareError;
        if constexpr (kExponent == 3) {
            const double cube = square * b;
            const double tail = Product::Error(square, b, cube) + squareError * b;
            rounded = cube + tail;
            residual = tail - (rounded - cube);
        }
        const uint64_t bits = power::BitsOf(rounded);
        const double binade = power::DoubleOf(bits & power::kExponentMask);
        const bool clear = ((bits & power::kFractionMask) != 0) & (std::fabs(residual) < binade * power::kClearance);
        out[i] = rounded;
        needsPow[i] = (inRange & clear) ? 0 : 1;
    }
    for (int i = 0; i < n; ++i) {
        if (needsPow[i] != 0) out[i] = power::PowOfSquareOrCube(base[i], kExponent);
    }
}

// Power of operators.h; a column raised to a fixed 2 or 3 takes the
// vectorised squares and cubes.
template <class Product>
ZERKON_KERNEL void PowerStep(const Chunk &chunk, const ArrayStepPlan &plan, bool negated) {
    const double fixedExponent = negated ? -plan.right.scalar : plan.right.scalar;
    if (plan.left.column != kNoColumn && plan.right.column == kNoColumn) {
        const double *base = chunk.Column(plan.left.column);
        double *out = chunk.Target(plan.target);
        if (fixedExponent == 2.0) return SquareOrCubeColumn<Product, 2>(base, out, chunk.size);
        if (fixedExponent == 3.0) return SquareOrCubeColumn<Product, 3>(base, out, chunk.size);
    }
    if (negated) {
        OverOperands(chunk, plan, [](double left, double right) { return Power(left, -right); });
    } else {
        OverOperands(chunk, plan, [](double left, double right) { return Power(left, right); });
    }
}

// The operand of a one-operand step as a column: a scalar is spread over
// the target first (the function then runs in place).
ZERKON_KERNEL const double *SourceColumn(const Chunk &chunk, const ArrayStepPlan &plan) {
    if (plan.left.column != kNoColumn) return chunk.Column(plan.left.column);
    double *out = chunk.Target(plan.target);
    std::fill(out, out + chunk.size, plan.left.scalar);
    return out;
}

// Functions whose guard never raises a warning.
template <int code>
constexpr bool kNeverWarns = code == functions::kAbs || code == functions::kInt || code == functions::kTan ||
                             code == functions::kCos || code == functions::kSin || code == functions::kAtan ||
                             code == functions::kAcot || code == functions::kTanh || code == functions::kAsinh;

// FunctionValue of function_values.h at every point, with the warning its
// guard raises at each. The guards report through the engine's code, which
// is kept as it was around the chunk.
template <int code>
ZERKON_KERNEL void FunctionStep(const Chunk &chunk, const ArrayStepPlan &plan) {
    const double *in = SourceColumn(chunk, plan);
    double *out = chunk.Target(plan.target);
    int16_t *codes = chunk.work->codes;
    const int n = chunk.size;
    if constexpr (code == functions::kSqr || code == functions::kSqrt) {
        for (int i = 0; i < n; ++i) {
            const bool negative = in[i] < 0.0;
            out[i] = negative ? 0.0 : std::sqrt(in[i]);
            codes[i] = negative ? kNegativeRoot : codes[i];
        }
    } else if constexpr (code == functions::kAbs) {
        for (int i = 0; i < n; ++i) out[i] = std::fabs(in[i]);
    } else if constexpr (kNeverWarns<code>) {
        for (int i = 0; i < n; ++i) out[i] = FunctionValue(code, in[i]);
    } else {
        EngineState &st = engineState;
        const int16_t kept = st.returnCode;
        for (int i = 0; i < n; ++i) {
            st.returnCode = kSuccess;
            out[i] = FunctionValue(code, in[i]);
            if (st.returnCode != kSuccess) codes[i] = st.returnCode;
        }
        st.returnCode = kept;
    }
}

#define ZERKON_FUNCTION_CODES(X)                                                                 \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) \
    X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33)

ZERKON_KERNEL void RunFunction(int code, const Chunk &chunk, const ArrayStepPlan &plan) {
    switch (code) {
#define ZERKON_FUNCTION_CASE(c) \
    case c: return FunctionStep<c>(chunk, plan);
        ZERKON_FUNCTION_CODES(ZERKON_FUNCTION_CASE)
#undef ZERKON_FUNCTION_CASE
        default: break;  // the recorder writes no other code
    }
}
#undef ZERKON_FUNCTION_CODES

template <class Product>
ZERKON_KERNEL void RunStep(const Step &step, const Chunk &chunk, const ArrayStepPlan &plan) {
    switch (step.kind) {
        case kStepAdd: return OverOperands(chunk, plan, [](double l, double r) { return l + r; });
        case kStepSubtract: return OverOperands(chunk, plan, [](double l, double r) { return l - r; });
        case kStepMultiply: return OverOperands(chunk, plan, [](double l, double r) { return l * r; });
        case kStepDivide: return DivideStep(chunk, plan);
        case kStepPower: return PowerStep<Product>(chunk, plan, false);
        case kStepPowerOfNegated: return PowerStep<Product>(chunk, plan, true);
        case kStepCopy: {
            const double *in = SourceColumn(chunk, plan);
            double *out = chunk.Target(plan.target);
            if (in != out) std::copy(in, in + chunk.size, out);
            return;
        }
        case kStepFunction: return RunFunction(step.function, chunk, plan);
    }
}

struct ChunkOutput {
    double *values;
    int16_t *codes;
};

template <class Product>
ZERKON_KERNEL void RunChunkWith(const EvaluationRecord &rec, const ArrayPoints &points, ArrayWork &work,
                                int32_t start, int32_t size, ChunkOutput output) {
    const Chunk chunk{{points.x + start, points.y != nullptr ? points.y + start : nullptr,
                       points.z != nullptr ? points.z + start : nullptr},
                      &work,
                      size};
    std::fill(work.codes, work.codes + size, kSuccess);
    for (int16_t i = 0; i < rec.stepCount; ++i) RunStep<Product>(rec.steps[i], chunk, work.plan[i]);
    double *values = output.values + start;
    int16_t *codes = output.codes + start;
    std::copy(work.codes, work.codes + size, codes);
    if (work.result.column == kNoColumn) {
        for (int32_t i = 0; i < size; ++i) values[i] = work.codes[i] == kSuccess ? work.result.scalar : values[i];
        return;
    }
    const double *result = chunk.Column(work.result.column);
    for (int32_t i = 0; i < size; ++i) values[i] = work.codes[i] == kSuccess ? result[i] : values[i];
}

#undef ZERKON_KERNEL

using ChunkRunner = void (*)(const EvaluationRecord &, const ArrayPoints &, ArrayWork &, int32_t, int32_t,
                             ChunkOutput);

void RunChunkPortable(const EvaluationRecord &rec, const ArrayPoints &points, ArrayWork &work, int32_t start,
                      int32_t size, ChunkOutput output) {
    RunChunkWith<power::BySplitting>(rec, points, work, start, size, output);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2,fma")]] void RunChunkWide(const EvaluationRecord &rec, const ArrayPoints &points,
                                              ArrayWork &work, int32_t start, int32_t size, ChunkOutput output) {
    RunChunkWith<power::ByFusedMultiplyAdd>(rec, points, work, start, size, output);
}

bool ProcessorRunsWideChunks() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#else
void RunChunkWide(const EvaluationRecord &rec, const ArrayPoints &points, ArrayWork &work, int32_t start,
                  int32_t size, ChunkOutput output) {
    RunChunkPortable(rec, points, work, start, size, output);
}

bool ProcessorRunsWideChunks() { return false; }
#endif

ChunkRunner ChooseChunkRunner(ArrayInstructions instructions) {
    static const bool wide = ProcessorRunsWideChunks();
    return instructions == ArrayInstructions::kBest && wide ? RunChunkWide : RunChunkPortable;
}

}  // namespace

bool ArrayRunsWideInstructions() { return ChooseChunkRunner(ArrayInstructions::kBest) == RunChunkWide; }

void EvaluateArray(const EvaluationRecord &record, const ArrayPoints &points, ArrayWork &work,
                   double *values, int16_t *codes, int32_t chunkSize) {
    if (points.count <= 0) return;
    if (record.fatalCode != 0) {
        std::fill(codes, codes + points.count, record.fatalCode);
        return;
    }
    Planner planner{record, points, work, {}};
    planner.Make();
    const ChunkRunner run = ChooseChunkRunner(work.instructions);
    const int32_t chunk = std::clamp(chunkSize, int32_t{1}, kArrayChunkMax);
    for (int32_t start = 0; start < points.count; start += chunk) {
        run(record, points, work, start, std::min(chunk, points.count - start), ChunkOutput{values, codes});
    }
}

}  // namespace ostrel::engine
