// The compiled form of a formula: the record of one evaluation's steps.
//
// When the cached path compiles a formula, the textual evaluation runs once
// with recording on (recorder.cpp): its small operations note, in order,
// every operation with its operands resolved to slots (x, y, z, the
// constants read from literals, the values computed earlier), every
// function applied, and the fatal code the text leads to. Which text an
// evaluation consumes never depends on the values (a fatal code comes from
// the text alone; warnings and the branches of "^", "/" and the guards
// happen inside one operation), so later points of the same text replay the
// record (replay.cpp) with the same routines Operate and FunctionValue: same
// values, same warnings in the same order, same fatal code.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/function_table.h"
#include "engine/operators.h"

namespace ostrel::engine {

// ---- Slots ---------------------------------------------------------------
//
// The variables, the constant 0 (a leading sign's left operand, a run of
// "$" that names no value), the literals, then one slot per entry of
// values. An operation reads at most two literals and an operand standing
// alone one, and each of them appends a value; the evaluation stops at the
// append past kValueMax, so it reads at most 2 * (kValueMax + 1) literals.
constexpr int16_t kSlotX = 0;
constexpr int16_t kSlotY = 1;
constexpr int16_t kSlotZ = 2;
constexpr int16_t kSlotZero = 3;
constexpr int16_t kSlotFirstConstant = 4;
constexpr int kConstantMax = 2 * (kValueMax + 1);
constexpr int16_t kSlotFirstValue = kSlotFirstConstant + kConstantMax;
constexpr int kSlotCount = kSlotFirstValue + kValueMax;

// ---- Steps ---------------------------------------------------------------
//
// Every value is appended once (an operation, or an operand standing alone)
// and at most one function is applied to it.
constexpr int kStepMax = 2 * kValueMax;

// The operations first, numbered as Operation, then the two other kinds.
enum StepKind : uint8_t {
    kStepAdd = kAdd,
    kStepSubtract = kSubtract,
    kStepMultiply = kMultiply,
    kStepDivide = kDivide,
    kStepPower = kPower,
    kStepPowerOfNegated = kPowerOfNegated,
    kStepCopy = kOperationCount,  // an operand standing alone becomes a value
    kStepFunction,                // target = function (code) of source
};

// Where a step's operands are read. Most steps use the value of the step
// just before; the replay keeps that value in a register instead of passing
// it through its slot.
enum StepForm : uint8_t {
    kFromSlots,
    kLeftFromLast,
    kRightFromLast,
};
constexpr int kStepFormCount = 3;

struct Step {
    StepKind kind;
    StepForm form;
    uint8_t opcode;   // kind and form in one, what the replay dispatches on
    int8_t function;  // function code of kStepFunction
    int16_t target;
    int16_t left;  // the source of kStepCopy and kStepFunction
    int16_t right;
};

// ---- Opcodes -------------------------------------------------------------
//
// What the replay dispatches on: 0 and 1 end the record (with the result in
// its slot, or the value of the last step); then every kind of operation in
// each form; then every function code read from a slot or from the step
// before, so that a function step needs one dispatch only.
constexpr int kFunctionCodeMax = functions::kAcosech;  // the highest function code
constexpr uint8_t kOpcodeStop = 0;
constexpr uint8_t kOpcodeStopWithLast = 1;
constexpr uint8_t kFirstKindOpcode = 2;
constexpr uint8_t kFirstFunctionOpcode = kFirstKindOpcode + kStepFunction * kStepFormCount;
constexpr int kOpcodeCount = kFirstFunctionOpcode + 2 * kFunctionCodeMax;

constexpr uint8_t Opcode(StepKind kind, StepForm form) {
    return static_cast<uint8_t>(kFirstKindOpcode + kind * kStepFormCount + form);
}

constexpr uint8_t FunctionOpcode(int code, StepForm form) {
    return static_cast<uint8_t>(kFirstFunctionOpcode + (code - 1) * 2 + (form == kLeftFromLast ? 1 : 0));
}

// ---- The record ----------------------------------------------------------

struct EvaluationRecord {
    // Set while the textual evaluation runs to make the record.
    bool recording;
    // The record replays previousFormula: made by its compile, not emptied
    // since. False also when the record could not be made (then the cached
    // path evaluates the text).
    bool replayable;
    // The caller's text as it was typed, before normalisation, whose
    // normalised form is previousFormula; empty when none is known.
    char typedText[kFormulaSize];
    // formula holds eatenText (what the evaluation leaves of the text).
    bool formulaIsEaten;
    char eatenText[kFormulaSize];
    int16_t eatenLength;

    int16_t fatalCode;  // the text's fatal code, or 0
    int16_t resultSlot;
    bool resultIsLast;  // the result is the last step's value
    int16_t stepCount;
    int16_t constantCount;
    Step steps[kStepMax + 1];  // and the step that ends the replay
    double slots[kSlotCount];

    // Where the operands of the operation being read come from.
    int16_t operandSlot;
    int16_t leftSlot;
    int16_t rightSlot;
    bool rightNegated;
    bool operationPending;
    Step pending;
};

extern EvaluationRecord evaluationRecord;

// EvaluateFormula with recording on: afterwards evaluationRecord replays the
// formula (replayable), unless a table of the record overflowed.
void EvaluateAndRecord();

// The result and code of EvaluateFormula at x, y, z, from evaluationRecord,
// which must be replayable; leaves formula as the evaluation would. Ends
// the cached call: writes *result (when not null) with code 0, else shows
// the code as ShowCachedCode does. Returns the code.
int32_t ReplayAndDeliver(double *result);

// The cached call of text at the point in EngineState: when text is the one
// typed for the record (IsRecordedText), ReplayAndDeliver; else the stages
// with the compile cache (CalculateFromText).
int32_t ReplayTypedText(const char *text, double *result);

// Stands for a text that the caller has compared already.
extern const char kTextMatched[];

// The caller's text is the one whose normalised form was compiled and
// recorded last: the call needs neither normalisation nor the text.
// strcmp reads the caller's text no further than the recorded one's end.
inline bool IsRecordedText(const char *text) {
    const EvaluationRecord &rec = evaluationRecord;
    return text != nullptr && rec.replayable && rec.typedText[0] != '\0' &&
           std::strcmp(text, rec.typedText) == 0;
}

// Evaluates text at the point in EngineState through the stages, with the
// compile cache and the stop rules of the cached entries.
int32_t CalculateFromText(const char *text, double *result);

// The code and value of EvaluateFormula at x, y, z from rec (a replayable
// record that the caller owns), touching nothing process-wide: slot is the
// caller's copy of rec.slots, at least up to the slots that steps read
// before they write them (ReplayPrefix). Returns the record's fatal code,
// or 0 or the last warning raised with the value in *value.
int32_t ReplayOnOwnSlots(const EvaluationRecord &rec, double *slot, double x, double y, double z, double *value);

// How many slots from the first a replay on own slots needs copied from the
// record: the constants and every slot read before a step writes it.
int16_t ReplayPrefix(const EvaluationRecord &rec);

// The replay's dispatch as built: "goto" or "switch".
extern const char *const kReplayDispatch;

// Empties the record and the typed text it answers to.
void ForgetEvaluationRecord();

}  // namespace ostrel::engine
