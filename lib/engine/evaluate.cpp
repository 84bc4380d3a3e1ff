// EvaluateFormula: the value of the normalised formula at x, y, z, computed
// on the text itself. The inside of every pair of parentheses is evaluated,
// innermost level first, then the whole text; each stretch takes three
// left-to-right passes ("^", then "*" and "/", then "+" and "-"). Every
// operation appends an entry to values and overwrites the characters it
// consumed with "$"; a later operand that is a run of "$" takes the value
// of the entry whose span is exactly that run.
//
// Reads formula, length, pairs, pairCount, maxLevel, x, y, z; writes values,
// valueCount, result and the scratch fields. Ends with 0, the last warning
// raised, or 100, 105, 106, 113, 114.
//
// With recording on, the small operations also write evaluationRecord (see
// engine.h), which ReplayAndDeliver runs at later points of the same text.
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/function_values.h"
#include "engine/power.h"

namespace ostrel::engine {

EvaluationRecord evaluationRecord;

namespace {

constexpr double kZeroDivisor = 0.000001;  // what a division by zero divides by

inline double Divide(double left, double right) {
    if (right == 0.0) {
        SetReturnCode(kDivisionByZero);
        return left / kZeroDivisor;
    }
    return left / right;
}

// ---- Recording: where each operand came from -------------------------------

inline bool Recording() { return evaluationRecord.recording; }

// The slot of a literal's value; a record without room cannot replay.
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

void NoteLeftOperand(int16_t slot) {
    if (Recording()) evaluationRecord.leftSlot = slot;
}

void NoteRightOperand() {
    if (Recording()) evaluationRecord.rightSlot = evaluationRecord.operandSlot;
}

StepKind StepOf(char op, bool negated) {
    switch (op) {
        case '^': return negated ? kStepPowerOfNegated : kStepPower;
        case '*': return kStepMultiply;
        case '/': return kStepDivide;
        case '+': return kStepAdd;
        default: return kStepSubtract;
    }
}

void RecordOperation(char op) {
    EvaluationRecord &rec = evaluationRecord;
    // Only the exponent of "^" can carry a sign.
    if (rec.rightNegated && op != '^') rec.replayable = false;
    rec.pending = Step{StepOf(op, rec.rightNegated), kFromSlots, 0, 0, 0, rec.leftSlot, rec.rightSlot};
    rec.operationPending = true;
}

// The value appended at index: the pending operation's result, or the
// operand that stands alone.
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLiteralCharacter(char c) { return IsDigit(c) || c == '.'; }
bool IsVariable(char c) { return c == 'x' || c == 'y' || c == 'z'; }
bool Stop() { return IsFatal(engineState.returnCode); }

// The left operand of the operator at q, which ends at q - 1; fills
// leftValue and leftStart. Returns false with 105 or 106 set when there is
// none. With no character before q in the stretch, the "+" and "-" pass
// reads a leading sign (0 - operand); the other passes fail with 105.
bool ReadLeftOperand(int16_t s, int16_t q, bool signPass) {
    EngineState &st = engineState;
    int16_t last = static_cast<int16_t>(q - 1);
    if (last < s) {
        if (!signPass) {
            SetReturnCode(kMisplacedOperator);
            return false;
        }
        st.leftValue = 0.0;
        st.leftStart = s;
        NoteLeftOperand(kSlotZero);
        return true;
    }
    char c = st.formula[last];
    if (c == '$') {
        int16_t first = last;
        while (first > s && st.formula[first - 1] == '$') --first;
        st.leftStart = first;
        st.leftValue = LookUpValue(first, last);
        NoteLeftOperand(evaluationRecord.operandSlot);
        return true;
    }
    if (IsVariable(c)) {
        st.leftStart = last;
        st.leftValue = ReadVariable(last);
        NoteLeftOperand(evaluationRecord.operandSlot);
        return true;
    }
    // A literal on the left must end with a digit; "." alone is no operand.
    if (IsDigit(c)) {
        int16_t first = last;
        while (first > s && IsLiteralCharacter(st.formula[first - 1])) --first;
        st.leftStart = first;
        st.leftValue = ReadLiteral(first, last);
        NoteLeftOperand(evaluationRecord.operandSlot);
        return !Stop();
    }
    SetReturnCode(kBadOperand);
    return false;
}

// The right operand of the operator at q, with a sign after "^" belonging
// to the exponent. Fills rightValue and rightEnd; false when it failed.
bool ReadSignedRightOperand(int16_t q, int16_t e, char op) {
    EngineState &st = engineState;
    st.exponentSign = 0;
    evaluationRecord.rightNegated = false;
    if (!ReadRightOperand(static_cast<int16_t>(q + 1), e, op)) return !Stop();
    st.exponentSign = st.formula[q + 1];
    st.formula[q + 1] = '$';
    // A second sign (2^--3) has no operand to read: the formula is wrong.
    if (ReadRightOperand(static_cast<int16_t>(q + 2), e, op)) {
        SetReturnCode(kBadOperand);
        return false;
    }
    if (Stop()) return false;
    if (st.exponentSign == '-') {
        st.rightValue = -st.rightValue;
        evaluationRecord.rightNegated = true;
    }
    return true;
}

// What the replay dispatches on: 0 and 1 end the record (with the result in
// its slot, or the value of the last step); then every kind of operation in
// each form; then every function code read from a slot or from the step
// before, so that a function step needs one dispatch only.
constexpr uint8_t kOpcodeStop = 0;
constexpr uint8_t kOpcodeStopWithLast = 1;
constexpr uint8_t kFirstKindOpcode = 2;
constexpr uint8_t kFirstFunctionOpcode = kFirstKindOpcode + kStepFunction * kStepFormCount;
constexpr int kOpcodeCount = kFirstFunctionOpcode + 2 * 33;

constexpr uint8_t Opcode(StepKind kind, StepForm form) {
    return static_cast<uint8_t>(kFirstKindOpcode + kind * kStepFormCount + form);
}

constexpr uint8_t FunctionOpcode(int code, StepForm form) {
    return static_cast<uint8_t>(kFirstFunctionOpcode + (code - 1) * 2 + (form == kLeftFromLast ? 1 : 0));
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

template <StepKind kind>
[[gnu::always_inline]] inline double Compute(double left, double right, int8_t function) {
    if constexpr (kind == kStepAdd) return left + right;
    if constexpr (kind == kStepSubtract) return left - right;
    if constexpr (kind == kStepMultiply) return left * right;
    if constexpr (kind == kStepDivide) return Divide(left, right);
    if constexpr (kind == kStepPower) return Power(left, right);
    if constexpr (kind == kStepPowerOfNegated) return Power(left, -right);
    if constexpr (kind == kStepCopy) return left;
    if constexpr (kind == kStepFunction) return FunctionValue(function, left);
}

// One step of each kind and form; last is the value of the step before.
template <StepKind kind>
[[gnu::always_inline]] inline double RunStep(const Step &step, StepForm form, const double *slot, double last) {
    switch (form) {
        case kLeftFromLast: return Compute<kind>(last, slot[step.right], step.function);
        case kRightFromLast: return Compute<kind>(slot[step.left], last, step.function);
        default: return Compute<kind>(slot[step.left], slot[step.right], step.function);
    }
}

}  // namespace

double ReadVariable(int16_t position) {
    EngineState &st = engineState;
    char name = st.formula[position];
    st.formula[position] = '$';
    if (Recording()) evaluationRecord.operandSlot = name == 'x' ? kSlotX : name == 'y' ? kSlotY : kSlotZ;
    if (name == 'x') return st.x;
    if (name == 'y') return st.y;
    return st.z;
}

double LookUpValue(int16_t start, int16_t end) {
    const EngineState &st = engineState;
    for (int16_t i = 0; i < st.valueCount; ++i) {
        if (st.values[i].start == start && st.values[i].end == end) {
            if (Recording()) evaluationRecord.operandSlot = static_cast<int16_t>(kSlotFirstValue + i);
            return st.values[i].value;
        }
    }
    if (Recording()) evaluationRecord.operandSlot = kSlotZero;
    return 0.0;
}

double ReadLiteral(int16_t first, int16_t last) {
    EngineState &st = engineState;
    int length = last - first + 1;
    if (length > kLiteralMax) {
        SetReturnCode(kLiteralTooLong);
        return 0.0;
    }
    std::memcpy(st.numberText, st.formula + first, static_cast<size_t>(length));
    st.numberText[length] = '\0';
    std::memset(st.formula + first, '$', static_cast<size_t>(length));
    // The conversion stops at the first character that does not fit, so
    // "1.2.3" reads as 1.2; text without a digit (".") reads as 0. It does
    // not depend on the host's locale.
    double value = 0.0;
    std::from_chars(st.numberText, st.numberText + length, value, std::chars_format::fixed);
    if (Recording()) evaluationRecord.operandSlot = ConstantSlot(value);
    return value;
}

double PerformOperation(char op, double left, double right) {
    if (Recording()) RecordOperation(op);
    switch (op) {
        case '^':
            return Power(left, right);
        case '*':
            return left * right;
        case '/':
            return Divide(left, right);
        case '+':
            return left + right;
        default:
            return left - right;
    }
}

void AppendValue(int16_t start, int16_t end, double value) {
    EngineState &st = engineState;
    if (st.valueCount == kValueMax) {
        SetReturnCode(kTooManyValues);
        return;
    }
    if (Recording()) RecordAppend(st.valueCount);
    st.values[st.valueCount] = Value{start, end, value};
    ++st.valueCount;
}

bool ReadRightOperand(int16_t r, int16_t e, char currentOperator) {
    EngineState &st = engineState;
    char c = r <= e ? st.formula[r] : '\0';
    if (c == '$') {
        int16_t last = r;
        while (last < e && st.formula[last + 1] == '$') ++last;
        st.rightEnd = last;
        st.rightValue = LookUpValue(r, last);
        NoteRightOperand();
        return false;
    }
    if (IsVariable(c)) {
        st.rightEnd = r;
        st.rightValue = ReadVariable(r);
        NoteRightOperand();
        return false;
    }
    if (IsLiteralCharacter(c)) {
        int16_t last = r;
        while (last < e && IsLiteralCharacter(st.formula[last + 1])) ++last;
        st.rightEnd = last;
        st.rightValue = ReadLiteral(r, last);
        NoteRightOperand();
        return false;
    }
    if ((c == '+' || c == '-') && currentOperator == '^') {
        if (r >= e) {
            SetReturnCode(kMisplacedOperator);  // a sign with nothing after it
            return false;
        }
        return true;
    }
    SetReturnCode(kBadOperand);
    return false;
}

void ReduceOperators(int16_t s, int16_t e, char first, char second) {
    EngineState &st = engineState;
    st.operatorClass[0] = first;
    st.operatorClass[1] = second;
    const bool signPass = first == '+';
    int16_t scan = s;
    for (;;) {
        int16_t q = scan;
        while (q <= e && st.formula[q] != first && st.formula[q] != second) ++q;
        if (q > e) return;
        st.operatorPosition = q;
        const char op = st.formula[q];

        if (!ReadLeftOperand(s, q, signPass)) return;
        st.formula[q] = '$';
        if (!ReadSignedRightOperand(q, e, op)) return;

        double value = PerformOperation(op, st.leftValue, st.rightValue);
        AppendValue(st.leftStart, st.rightEnd, value);
        if (Stop()) return;
        st.operationDone = true;
        scan = static_cast<int16_t>(st.rightEnd + 1);
    }
}

void EvaluateSegment(int16_t s, int16_t e, bool closing) {
    EngineState &st = engineState;
    st.segmentStart = s;
    st.segmentEnd = e;
    st.closingEnabled = closing;
    st.operationDone = false;

    static constexpr char kPasses[3][2] = {{'^', '^'}, {'*', '/'}, {'+', '-'}};
    for (const auto &pass : kPasses) {
        ReduceOperators(s, e, pass[0], pass[1]);
        if (Stop()) return;
    }

    // Without an operator the stretch is one operand; whatever follows it
    // in the stretch is ignored (2x is 2).
    if (!st.operationDone) {
        ReadRightOperand(s, e, '+');
        if (Stop()) return;
        AppendValue(s, e, st.rightValue);
        if (Stop()) return;
    }

    if (closing) {
        Value &last = st.values[st.valueCount - 1];
        --last.start;
        ++last.end;
        st.formula[s - 1] = '$';
        st.formula[e + 1] = '$';
        if (st.functionCode != 0) ApplyFunction(static_cast<int16_t>(s - 1));
    }
}

void EvaluateFormula() {
    EngineState &st = engineState;
    SetReturnCode(kSuccess);
    st.valueCount = 0;
    for (Value &v : st.values) v = Value{0, 0, 0.0};

    for (int16_t level = 1; level <= st.maxLevel && !Stop(); ++level) {
        for (int16_t k = 0; k < st.pairCount && !Stop(); ++k) {
            const Pair &pair = st.pairs[k];
            if (pair.level != level) continue;
            st.functionCode = 0;
            if (pair.open > 0) {
                if (st.formula[pair.open - 1] == 'h') {
                    MatchHyperbolicName(pair.open);
                } else {
                    MatchFunctionName(pair.open);
                }
            }
            EvaluateSegment(static_cast<int16_t>(pair.open + 1),
                            static_cast<int16_t>(pair.close - 1), true);
        }
    }

    st.result = 0.0;
    if (Stop()) return;
    st.functionCode = 0;
    EvaluateSegment(0, static_cast<int16_t>(st.length - 1), false);
    if (Stop()) return;
    st.result = st.values[st.valueCount - 1].value;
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

// GCC merges the handlers' identical dispatch tails into one shared jump,
// which costs every step a jump more; the replay keeps them apart.
#if defined(__GNUC__) && !defined(__clang__)
#define ZERKON_SEPARATE_DISPATCH [[gnu::optimize("no-crossjumping")]]
#else
#define ZERKON_SEPARATE_DISPATCH
#endif

ZERKON_SEPARATE_DISPATCH int32_t ReplayAndDeliver(double *result) {
    EngineState &st = engineState;
    EvaluationRecord &rec = evaluationRecord;
    if (!rec.formulaIsEaten) {
        std::memcpy(st.formula, rec.eatenText, static_cast<size_t>(rec.eatenLength) + 1);
        st.length = rec.eatenLength;
        rec.formulaIsEaten = true;
    }
    if (rec.fatalCode != 0) {
        st.result = 0.0;
        SetReturnCode(rec.fatalCode);
        return ShowCachedCode();
    }
    SetReturnCode(kSuccess);
    double *slot = rec.slots;
    slot[kSlotX] = st.x;
    slot[kSlotY] = st.y;
    slot[kSlotZ] = st.z;
    double last = 0.0;
    const Step *step = rec.steps;

    // Threaded dispatch: every handler computes its step, stores the value
    // in the step's slot and jumps straight to the next step's handler. Each
    // kind and form is a handler of its own, so that the value of the step
    // before stays in a register, and each function code too, so that a
    // function step is one dispatch.
#define ZERKON_FUNCTION_CODES(X)                                                                 \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) \
    X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33)
#define ZERKON_KIND_LABELS(name) &&name##_slots, &&name##_left, &&name##_right,
#define ZERKON_FUNCTION_LABELS(code) &&function##code##_slots, &&function##code##_left,
    static const void *const kHandlers[kOpcodeCount] = {
        &&stop, &&stopWithLast,
        ZERKON_KIND_LABELS(add) ZERKON_KIND_LABELS(subtract) ZERKON_KIND_LABELS(multiply)
        ZERKON_KIND_LABELS(divide) ZERKON_KIND_LABELS(power) ZERKON_KIND_LABELS(powerOfNegated)
        ZERKON_KIND_LABELS(copy)
        ZERKON_FUNCTION_CODES(ZERKON_FUNCTION_LABELS)
    };
#define ZERKON_NEXT()                     \
    slot[step->target] = last;            \
    ++step;                               \
    goto *kHandlers[step->opcode]
#define ZERKON_KIND_HANDLERS(name, kind)                          \
    name##_slots:                                                 \
    last = RunStep<kind>(*step, kFromSlots, slot, last);          \
    ZERKON_NEXT();                                                \
    name##_left:                                                  \
    last = RunStep<kind>(*step, kLeftFromLast, slot, last);       \
    ZERKON_NEXT();                                                \
    name##_right:                                                 \
    last = RunStep<kind>(*step, kRightFromLast, slot, last);      \
    ZERKON_NEXT();
#define ZERKON_FUNCTION_HANDLERS(code)                  \
    function##code##_slots:                             \
    last = FunctionValue(code, slot[step->left]);       \
    ZERKON_NEXT();                                      \
    function##code##_left:                              \
    last = FunctionValue(code, last);                   \
    ZERKON_NEXT();

    goto *kHandlers[step->opcode];
    ZERKON_KIND_HANDLERS(add, kStepAdd)
    ZERKON_KIND_HANDLERS(subtract, kStepSubtract)
    ZERKON_KIND_HANDLERS(multiply, kStepMultiply)
    ZERKON_KIND_HANDLERS(divide, kStepDivide)
    ZERKON_KIND_HANDLERS(power, kStepPower)
    ZERKON_KIND_HANDLERS(powerOfNegated, kStepPowerOfNegated)
    ZERKON_KIND_HANDLERS(copy, kStepCopy)
    ZERKON_FUNCTION_CODES(ZERKON_FUNCTION_HANDLERS)
#undef ZERKON_FUNCTION_HANDLERS
#undef ZERKON_KIND_HANDLERS
#undef ZERKON_NEXT
#undef ZERKON_FUNCTION_LABELS
#undef ZERKON_KIND_LABELS
#undef ZERKON_FUNCTION_CODES
stop:
    last = slot[rec.resultSlot];
stopWithLast:
    st.result = last;
    if (st.returnCode != kSuccess) return ShowCachedCode();
    if (result != nullptr) *result = last;
    return kSuccess;
}

void ForgetEvaluationRecord() {
    evaluationRecord.replayable = false;
    evaluationRecord.typedText[0] = '\0';
}

}  // namespace ostrel::engine
