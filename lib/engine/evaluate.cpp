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
// With recording on, the small operations also tell the recorder
// (recorder.h) where each operand came from and what they computed.
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/operators.h"
#include "engine/recorder.h"

namespace ostrel::engine {

namespace {

// The stretch s..e and its three passes.
void EvaluateSegment(int16_t s, int16_t e, bool closing);
void ReduceOperators(int16_t s, int16_t e, char first, char second);

// Reads the operand starting at r (not beyond e) into rightValue and
// rightEnd. Returns true when it found a sign after "^" instead (the sign
// stays unread); sets 105 or 106 when there is no operand.
bool ReadRightOperand(int16_t r, int16_t e, char currentOperator);

// The small operations through which every evaluation passes.
double ReadVariable(int16_t position);            // x, y or z at position; eats it
double LookUpValue(int16_t start, int16_t end);  // value whose span is start..end, else 0
double ReadLiteral(int16_t first, int16_t last);  // converts and eats a literal; 114 past 43
double PerformOperation(char op, double left, double right);
void AppendValue(int16_t start, int16_t end, double value);  // 113 when full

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
    NoteExponentSign(false);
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
        NoteExponentSign(true);
    }
    return true;
}

double ReadVariable(int16_t position) {
    EngineState &st = engineState;
    char name = st.formula[position];
    st.formula[position] = '$';
    NoteOperandSlot(name == 'x' ? kSlotX : name == 'y' ? kSlotY : kSlotZ);
    if (name == 'x') return st.x;
    if (name == 'y') return st.y;
    return st.z;
}

double LookUpValue(int16_t start, int16_t end) {
    const EngineState &st = engineState;
    for (int16_t i = 0; i < st.valueCount; ++i) {
        if (st.values[i].start == start && st.values[i].end == end) {
            NoteOperandSlot(static_cast<int16_t>(kSlotFirstValue + i));
            return st.values[i].value;
        }
    }
    NoteOperandSlot(kSlotZero);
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
    NoteLiteral(value);
    return value;
}

double PerformOperation(char op, double left, double right) {
    if (Recording()) RecordOperation(op);
    return Operate(OperationOf(op), left, right);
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
    const bool signPass = first == '+';
    int16_t scan = s;
    for (;;) {
        int16_t q = scan;
        while (q <= e && st.formula[q] != first && st.formula[q] != second) ++q;
        if (q > e) return;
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

// Evaluates the stretch s..e of formula and leaves its value as the most
// recent entry of values; with closing set it then eats the enclosing
// parentheses and applies functionCode.
void EvaluateSegment(int16_t s, int16_t e, bool closing) {
    EngineState &st = engineState;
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

}  // namespace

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

}  // namespace ostrel::engine
