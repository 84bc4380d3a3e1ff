// The recorder: runs the textual evaluation of a freshly compiled formula
// with recording on and turns what its small operations noted into the
// steps of evaluationRecord (record.h), then prepares the steps for the
// replay: divisions by literal powers of two become multiplications, and
// every step learns which operand the step before computed.
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/recorder.h"

namespace ostrel::engine {

EvaluationRecord evaluationRecord;

namespace {

StepKind StepOf(char op, bool negated) {
    if (op == '^' && negated) return kStepPowerOfNegated;
    return static_cast<StepKind>(OperationOf(op));
}

// The reciprocal of a power of two whose reciprocal is a normal double,
// else 0.
double ExactReciprocal(double divisor) {
    int exponent = 0;
    const double fraction = std::frexp(divisor, &exponent);  // divisor = fraction * 2^exponent
    if (std::fabs(fraction) != 0.5) return 0.0;              // 0, infinite, NaN or no power of two
    const int reciprocalExponent = 1 - exponent;
    if (reciprocalExponent < -1022 || reciprocalExponent > 1023) return 0.0;
    return 1.0 / divisor;
}

bool IsConstantSlot(int16_t slot) {
    return slot >= kSlotFirstConstant && slot < kSlotFirstConstant + evaluationRecord.constantCount;
}

// x / 2^k and x * 2^-k round the same exact quotient once, overflow and
// underflow alike, and a literal divisor is never 0; so a division by a
// literal power of two replays as a multiplication, which the processor
// does in a fraction of a division's time.
void MultiplyByExactReciprocals() {
    EvaluationRecord &rec = evaluationRecord;
    for (int16_t i = 0; i < rec.stepCount; ++i) {
        Step &step = rec.steps[i];
        if (step.kind != kStepDivide || !IsConstantSlot(step.right)) continue;
        const double reciprocal = ExactReciprocal(rec.slots[step.right]);
        if (reciprocal == 0.0 || rec.constantCount == kConstantMax) continue;
        step.kind = kStepMultiply;
        step.right = ConstantSlot(reciprocal);
    }
}

// Marks the operands that the step just before computes, once the record is
// complete (a function applied to a value can still change a step).
void ChooseStepForms() {
    EvaluationRecord &rec = evaluationRecord;
    for (int16_t i = 0; i < rec.stepCount; ++i) {
        Step &step = rec.steps[i];
        const bool oneOperand = step.kind == kStepCopy || step.kind == kStepFunction;
        if (i > 0 && step.left == rec.steps[i - 1].target) {
            step.form = kLeftFromLast;
        } else if (i > 0 && !oneOperand && step.right == rec.steps[i - 1].target) {
            step.form = kRightFromLast;
        }
        step.opcode = step.kind == kStepFunction ? FunctionOpcode(step.function, step.form)
                                                 : Opcode(step.kind, step.form);
    }
    rec.resultIsLast = rec.stepCount > 0 && rec.steps[rec.stepCount - 1].target == rec.resultSlot;
    rec.steps[rec.stepCount].opcode = rec.resultIsLast ? kOpcodeStopWithLast : kOpcodeStop;
}

}  // namespace

int16_t ConstantSlot(double value) {
    EvaluationRecord &rec = evaluationRecord;
    if (rec.constantCount == kConstantMax) {
        rec.replayable = false;
        return kSlotZero;
    }
    const auto slot = static_cast<int16_t>(kSlotFirstConstant + rec.constantCount);
    ++rec.constantCount;
    rec.slots[slot] = value;
    return slot;
}

void RecordOperation(char op) {
    EvaluationRecord &rec = evaluationRecord;
    // Only the exponent of "^" can carry a sign.
    if (rec.rightNegated && op != '^') rec.replayable = false;
    rec.pending = Step{StepOf(op, rec.rightNegated), kFromSlots, 0, 0, 0, rec.leftSlot, rec.rightSlot};
    rec.operationPending = true;
}

void RecordAppend(int16_t index) {
    EvaluationRecord &rec = evaluationRecord;
    Step step = rec.operationPending ? rec.pending : Step{kStepCopy, kFromSlots, 0, 0, 0, rec.rightSlot, 0};
    rec.operationPending = false;
    step.target = static_cast<int16_t>(kSlotFirstValue + index);
    if (rec.stepCount == kStepMax) {
        rec.replayable = false;
        return;
    }
    rec.steps[rec.stepCount++] = step;
}

// When the value was an operand standing alone (sin(x)), the copy and the
// function become one step that reads the operand directly.
void RecordFunction(int16_t code, int16_t target) {
    EvaluationRecord &rec = evaluationRecord;
    if (!rec.replayable) return;
    if (rec.stepCount > 0) {
        Step &previous = rec.steps[rec.stepCount - 1];
        if (previous.kind == kStepCopy && previous.target == target) {
            previous.kind = kStepFunction;
            previous.function = static_cast<int8_t>(code);
            return;
        }
    }
    if (rec.stepCount == kStepMax) {
        rec.replayable = false;
        return;
    }
    rec.steps[rec.stepCount++] = Step{kStepFunction, kFromSlots, 0, static_cast<int8_t>(code), target, target, 0};
}

void EvaluateAndRecord() {
    EngineState &st = engineState;
    EvaluationRecord &rec = evaluationRecord;
    rec.recording = true;
    rec.replayable = true;
    rec.fatalCode = 0;
    rec.resultSlot = kSlotZero;
    rec.stepCount = 0;
    rec.constantCount = 0;
    rec.operationPending = false;
    rec.slots[kSlotZero] = 0.0;
    EvaluateFormula();
    rec.recording = false;
    if (IsFatal(st.returnCode)) {
        rec.fatalCode = st.returnCode;
    } else {
        rec.resultSlot = static_cast<int16_t>(kSlotFirstValue + st.valueCount - 1);
    }
    MultiplyByExactReciprocals();
    ChooseStepForms();
    std::memcpy(rec.eatenText, st.formula, static_cast<size_t>(st.length) + 1);
    rec.eatenLength = st.length;
    rec.formulaIsEaten = true;
}

void ForgetEvaluationRecord() {
    evaluationRecord.replayable = false;
    evaluationRecord.typedText[0] = '\0';
}

}  // namespace ostrel::engine
