// What the text evaluator tells the recorder while recording is on: where
// each operand came from, each operation and each appended value. Each
// hook costs the evaluation one test of the recording flag when it is off.
#pragma once

#include <cstdint>

#include "engine/record.h"

namespace ostrel::engine {

inline bool Recording() { return evaluationRecord.recording; }

// The slot of a literal's value; a record without room cannot replay.
int16_t ConstantSlot(double value);

// The operand just read is in slot.
inline void NoteOperandSlot(int16_t slot) {
    if (Recording()) evaluationRecord.operandSlot = slot;
}

// The operand just read is the literal value.
inline void NoteLiteral(double value) {
    if (Recording()) evaluationRecord.operandSlot = ConstantSlot(value);
}

inline void NoteLeftOperand(int16_t slot) {
    if (Recording()) evaluationRecord.leftSlot = slot;
}

inline void NoteRightOperand() {
    if (Recording()) evaluationRecord.rightSlot = evaluationRecord.operandSlot;
}

inline void NoteExponentSign(bool negated) {
    if (Recording()) evaluationRecord.rightNegated = negated;
}

// The operation op on the operands noted last; its step is written when
// its value is appended.
void RecordOperation(char op);

// The value appended at index: the pending operation's result, or the
// operand that stands alone.
void RecordAppend(int16_t index);

// ApplyFunction applied function code to the value in slot target.
void RecordFunction(int16_t code, int16_t target);

}  // namespace ostrel::engine
