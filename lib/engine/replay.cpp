// The replay: computes a recorded formula (record.h) at x, y, z by running
// its steps, with the routines the text evaluator uses (Operate and
// FunctionValue), so that it gives the same values, warnings and fatal code.
//
// Two dispatches over the steps, chosen when the library is built: threaded
// code through computed goto (GCC and Clang), and a portable switch in a
// loop, which also serves every other compiler. Both run the same handlers.
#include <cstring>

#include "engine/engine.h"
#include "engine/function_values.h"
#include "engine/record.h"

#if !defined(ZERKON_REPLAY_SWITCH)
#define ZERKON_REPLAY_SWITCH 0
#endif
#if !ZERKON_REPLAY_SWITCH && !defined(__GNUC__)
#undef ZERKON_REPLAY_SWITCH
#define ZERKON_REPLAY_SWITCH 1  // no computed goto without the GNU extension
#endif

namespace ostrel::engine {

namespace {

template <StepKind kind>
[[gnu::always_inline]] inline double Compute(double left, double right, int8_t function, int16_t &code) {
    if constexpr (kind < kStepCopy) return Operate<static_cast<Operation>(kind)>(left, right, code);
    if constexpr (kind == kStepCopy) return left;
    if constexpr (kind == kStepFunction) return FunctionValue(function, left, code);
}

// One step of each kind and form; last is the value of the step before.
template <StepKind kind>
[[gnu::always_inline]] inline double RunStep(const Step &step, StepForm form, const double *slot, double last,
                                             int16_t &code) {
    switch (form) {
        case kLeftFromLast: return Compute<kind>(last, slot[step.right], step.function, code);
        case kRightFromLast: return Compute<kind>(slot[step.left], last, step.function, code);
        default: return Compute<kind>(slot[step.left], slot[step.right], step.function, code);
    }
}

// Brings formula back to what the evaluation leaves of the text, when a
// text evaluation has overwritten it since.
void RestoreEatenText() {
    EvaluationRecord &rec = evaluationRecord;
    if (rec.formulaIsEaten) return;
    std::memcpy(engineState.formula, rec.eatenText, static_cast<size_t>(rec.eatenLength) + 1);
    engineState.length = rec.eatenLength;
    rec.formulaIsEaten = true;
}

// The two callers of the replay, each passed by value so that the cached
// call reaches the steps by a jump, with no frame of its own between.
//
// The cached entry, on the engine's record and its returnCode, delivering
// as Num_Form_Calc does. Given the caller's text, the replay begins by
// comparing it with the text recorded, so that the entry, the comparison
// and the steps share one frame; a text that differs, or a record that
// needs its text restored first, goes elsewhere.
struct CachedCall {
    const char *text;  // kTextMatched when the caller has compared it
    double *result;
    static constexpr bool kMayGoElsewhere = true;
    // The process-wide record and its slots: the replay addresses them
    // directly and keeps fewer registers.
    static const EvaluationRecord &Record() { return evaluationRecord; }
    static double *Slots() { return evaluationRecord.slots; }
    static int16_t &Code() { return engineState.returnCode; }
    [[gnu::always_inline]] bool Begin() const {
        const EvaluationRecord &rec = evaluationRecord;
        if (text != kTextMatched && !IsRecordedText(text)) return false;
        if (!rec.formulaIsEaten || rec.fatalCode != 0) [[unlikely]]
            return false;
        SetReturnCode(kSuccess);
        double *slot = evaluationRecord.slots;
        slot[kSlotX] = engineState.x;
        slot[kSlotY] = engineState.y;
        slot[kSlotZ] = engineState.z;
        return true;
    }
    int32_t Elsewhere() const { return ReplayElsewhere(text, result); }
    static int32_t ReplayElsewhere(const char *text, double *result);
    [[gnu::always_inline]] int32_t Finish(double value) const {
        engineState.result = value;
        if (engineState.returnCode != kSuccess) return ShowCachedCode();
        if (result != nullptr) *result = value;
        return kSuccess;
    }
};

// An evaluation on a record of its own, with its code in the replay's frame
// and its value written through the caller's pointer.
struct OwnCall {
    const EvaluationRecord &rec;
    double *slot;
    int16_t code;
    double *value;
    static constexpr bool kMayGoElsewhere = false;
    static bool Begin() { return true; }
    static int32_t Elsewhere() { return kSuccess; }
    const EvaluationRecord &Record() const { return rec; }
    double *Slots() const { return slot; }
    int16_t &Code() { return code; }
    [[gnu::always_inline]] int32_t Finish(double last) const {
        *value = last;
        return code;
    }
};

}  // namespace

const char *const kReplayDispatch = ZERKON_REPLAY_SWITCH ? "switch" : "goto";

// GCC merges the handlers' identical dispatch tails into one shared jump,
// which costs every step a jump more; the threaded replay keeps them apart.
#if defined(__GNUC__) && !defined(__clang__) && !ZERKON_REPLAY_SWITCH
#define ZERKON_SEPARATE_DISPATCH [[gnu::optimize("no-crossjumping")]]
#else
#define ZERKON_SEPARATE_DISPATCH
#endif

namespace {

// Runs the steps of call.Record() over call.Slots() (x, y and z in their
// slots already), raising warnings into call.Code(); ends with
// call.Finish(value).
template <class Call>
ZERKON_SEPARATE_DISPATCH int32_t RunSteps(Call call) {
    if constexpr (Call::kMayGoElsewhere) {
        if (!call.Begin()) [[unlikely]]
            return call.Elsewhere();
    }
    const EvaluationRecord &rec = call.Record();
    double *const slot = call.Slots();
    int16_t &warning = call.Code();
    double last = 0.0;
    const Step *step = rec.steps;

    // Every handler computes its step into last; the step's slot receives
    // it and the next step's handler follows. Each kind and form is a
    // handler of its own, so that the value of the step before stays in a
    // register, and each function code too, so that a function step is one
    // dispatch.
#define ZERKON_FUNCTION_CODES(X)                                                                 \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) \
    X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33)
#define ZERKON_KINDS(X)                                                                   \
    X(add, kStepAdd) X(subtract, kStepSubtract) X(multiply, kStepMultiply)                \
    X(divide, kStepDivide) X(power, kStepPower) X(powerOfNegated, kStepPowerOfNegated)    \
    X(copy, kStepCopy)

#if ZERKON_REPLAY_SWITCH
    // Portable: a loop around one switch.
#define ZERKON_HANDLER(label, opcode) case opcode:
#define ZERKON_NEXT() break
    for (;;) {
        switch (step->opcode) {
#else
    // Threaded: every handler jumps straight to the next step's handler.
#define ZERKON_KIND_LABELS(name, kind) &&name##_slots, &&name##_left, &&name##_right,
#define ZERKON_FUNCTION_LABELS(code) &&function##code##_slots, &&function##code##_left,
    static const void *const kHandlers[] = {
        &&stop, &&stopWithLast,
        ZERKON_KINDS(ZERKON_KIND_LABELS)
        ZERKON_FUNCTION_CODES(ZERKON_FUNCTION_LABELS)
    };
    // One handler per opcode: the list of function codes above ends at the
    // highest code of the table of functions.
    static_assert(sizeof kHandlers / sizeof kHandlers[0] == kOpcodeCount);
#undef ZERKON_FUNCTION_LABELS
#undef ZERKON_KIND_LABELS
#define ZERKON_HANDLER(label, opcode) label:
#define ZERKON_NEXT()                     \
    slot[step->target] = last;            \
    ++step;                               \
    goto *kHandlers[step->opcode]
    goto *kHandlers[step->opcode];
#endif

#define ZERKON_KIND_HANDLERS(name, kind)                                   \
    ZERKON_HANDLER(name##_slots, Opcode(kind, kFromSlots))                 \
    last = RunStep<kind>(*step, kFromSlots, slot, last, warning);          \
    ZERKON_NEXT();                                                         \
    ZERKON_HANDLER(name##_left, Opcode(kind, kLeftFromLast))               \
    last = RunStep<kind>(*step, kLeftFromLast, slot, last, warning);       \
    ZERKON_NEXT();                                                         \
    ZERKON_HANDLER(name##_right, Opcode(kind, kRightFromLast))             \
    last = RunStep<kind>(*step, kRightFromLast, slot, last, warning);      \
    ZERKON_NEXT();
#define ZERKON_FUNCTION_HANDLERS(code)                                         \
    ZERKON_HANDLER(function##code##_slots, FunctionOpcode(code, kFromSlots))   \
    last = FunctionValue(code, slot[step->left], warning);                     \
    ZERKON_NEXT();                                                             \
    ZERKON_HANDLER(function##code##_left, FunctionOpcode(code, kLeftFromLast)) \
    last = FunctionValue(code, last, warning);                                 \
    ZERKON_NEXT();

    ZERKON_KINDS(ZERKON_KIND_HANDLERS)
    ZERKON_FUNCTION_CODES(ZERKON_FUNCTION_HANDLERS)

#if ZERKON_REPLAY_SWITCH
            ZERKON_HANDLER(stop, kOpcodeStop)
            last = slot[rec.resultSlot];
            [[fallthrough]];
            ZERKON_HANDLER(stopWithLast, kOpcodeStopWithLast)
            return call.Finish(last);
            default:
#if defined(__GNUC__)
                __builtin_unreachable();  // the recorder writes no other opcode
#else
                return call.Finish(last);
#endif
        }
        slot[step->target] = last;
        ++step;
    }
#else
stop:
    last = slot[rec.resultSlot];
stopWithLast:
    return call.Finish(last);
#endif
#undef ZERKON_FUNCTION_HANDLERS
#undef ZERKON_KIND_HANDLERS
#undef ZERKON_NEXT
#undef ZERKON_HANDLER
#undef ZERKON_KINDS
#undef ZERKON_FUNCTION_CODES
}

// A record whose text was overwritten since, or whose formula is wrong:
// out of line, so that the replay of the usual case saves no registers.
[[gnu::noinline]] int32_t ReplayAfterRestoring(double *result) {
    EvaluationRecord &rec = evaluationRecord;
    RestoreEatenText();
    if (rec.fatalCode != 0) {
        engineState.result = 0.0;
        SetReturnCode(rec.fatalCode);
        return ShowCachedCode();
    }
    return ReplayAndDeliver(result);
}

[[gnu::noinline]] int32_t CachedCall::ReplayElsewhere(const char *text, double *result) {
    if (text == kTextMatched || IsRecordedText(text)) return ReplayAfterRestoring(result);
    return CalculateFromText(text, result);
}

}  // namespace

const char kTextMatched[] = "";

int32_t ReplayAndDeliver(double *result) { return RunSteps(CachedCall{kTextMatched, result}); }

int32_t ReplayTypedText(const char *text, double *result) { return RunSteps(CachedCall{text, result}); }

int32_t ReplayOnOwnSlots(const EvaluationRecord &rec, double *slot, double x, double y, double z, double *value) {
    if (rec.fatalCode != 0) return rec.fatalCode;
    slot[kSlotX] = x;
    slot[kSlotY] = y;
    slot[kSlotZ] = z;
    return RunSteps(OwnCall{rec, slot, kSuccess, value});
}

int16_t ReplayPrefix(const EvaluationRecord &rec) {
    bool written[kSlotCount] = {};
    int16_t prefix = static_cast<int16_t>(kSlotFirstConstant + rec.constantCount);
    const auto read = [&](int16_t slot) {
        if (!written[slot] && slot >= prefix) prefix = static_cast<int16_t>(slot + 1);
    };
    for (int16_t i = 0; i < rec.stepCount; ++i) {
        const Step &step = rec.steps[i];
        read(step.left);
        if (step.kind < kStepCopy) read(step.right);
        written[step.target] = true;
    }
    read(rec.resultSlot);
    return prefix;
}

}  // namespace ostrel::engine
