// The function library: the name in front of a pair of parentheses is
// looked up before the pair is evaluated (functionCode), and the function
// is applied to the pair's value once the pair has closed. A guard that
// fires raises a warning, gives the function's fixed fallback value and
// lets the evaluation go on; rnd, fix and sgn are names without a function
// and end with 100.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"

namespace ostrel::engine {

namespace {

enum FunctionCode : int16_t {
    kNone = 0,
    kAbs = 1, kExp, kLog, kRnd, kSqr, kInt, kFix, kSgn, kTan, kCos, kSin, kCot, kSec,
    kSqrt = 14, kAtan, kAcos, kAsin, kAcot, kAsec,
    kCosec = 20, kAcosec = 21,
    kTanh = 22, kCosh, kSinh, kCoth, kSech,
    kAtanh = 27, kAcosh, kAsinh, kAcoth, kAsech,
    kCosech = 32, kAcosech = 33,
};

struct Name {
    const char *text;
    int16_t code;
};

constexpr Name kThreeLetterNames[] = {
    {"abs", kAbs}, {"exp", kExp}, {"log", kLog}, {"rnd", kRnd}, {"sqr", kSqr},
    {"int", kInt}, {"fix", kFix}, {"sgn", kSgn}, {"tan", kTan}, {"cos", kCos},
    {"sin", kSin}, {"cot", kCot}, {"sec", kSec},
};
constexpr Name kFourLetterNames[] = {
    {"sqrt", kSqrt}, {"atan", kAtan}, {"acos", kAcos},
    {"asin", kAsin}, {"acot", kAcot}, {"asec", kAsec},
};
constexpr Name kFiveLetterNames[] = {{"cosec", kCosec}};
constexpr Name kHyperbolicNames[] = {
    {"tanh", kTanh}, {"cosh", kCosh}, {"sinh", kSinh}, {"coth", kCoth}, {"sech", kSech},
};

// Compares the length characters before p with each name; a match sets
// functionCode (a later match replaces an earlier one).
template <size_t N>
void MatchNames(int16_t p, int length, const Name (&names)[N]) {
    EngineState &st = engineState;
    std::memcpy(st.numberText, st.formula + p - length, static_cast<size_t>(length));
    st.numberText[length] = '\0';
    for (const Name &name : names) {
        if (std::strcmp(st.numberText, name.text) == 0) st.functionCode = name.code;
    }
}

int NameLength(int16_t code) {
    if (code <= kSec) return 3;
    if (code <= kAsec) return 4;
    if (code == kCosec) return 5;
    if (code == kAcosec) return 6;
    if (code <= kSech) return 4;
    if (code <= kAsech) return 5;
    if (code == kCosech) return 6;
    return 7;
}

void Warn(int16_t code) { SetReturnCode(code); }

// 1 / f, or the fallback 0 with warning 26 when f is 0.
double Reciprocal(double f) {
    if (f == 0.0) {
        Warn(kDivisionByZero);
        return 0.0;
    }
    return 1.0 / f;
}

}  // namespace

double FunctionValue(int16_t code, double v) {
    const double pi = engineState.pi;
    switch (code) {
        case kAbs: return std::fabs(v);
        case kExp: return std::exp(ClampExpArgument(v));
        case kLog:
            if (v <= 0.0) { Warn(kLogRange); return v; }
            return std::log(v);
        case kSqr:
        case kSqrt:
            if (v < 0.0) { Warn(kNegativeRoot); return 0.0; }
            return std::sqrt(v);
        case kInt: return TruncateToInt32(v);
        case kTan: return std::tan(v);
        case kCos: return std::cos(v);
        case kSin: return std::sin(v);
        case kCot: return Reciprocal(std::tan(v));
        case kSec: return Reciprocal(std::cos(v));
        case kAtan: return std::atan(v);
        case kAcos:
            if (std::fabs(v) > 1.0) { Warn(kAcosRange); return ClampToUnit(v); }
            return std::acos(v);
        case kAsin:
            if (std::fabs(v) > 1.0) { Warn(kAsinRange); return ClampToUnit(v); }
            return std::asin(v);
        case kAcot: return pi / 2.0 - std::atan(v);
        case kAsec:
            if (std::fabs(v) < 1.0) { Warn(kAsecRange); return UnitBySign(v); }
            return std::acos(1.0 / v);
        case kCosec: return Reciprocal(std::sin(v));
        case kAcosec:
            if (std::fabs(v) < 1.0) { Warn(kAcosecRange); return UnitBySign(v); }
            return std::asin(1.0 / v);
        case kTanh: return std::tanh(v);
        case kCosh: return std::cosh(ClampExpArgument(v));
        case kSinh: return std::sinh(ClampExpArgument(v));
        case kCoth: return Reciprocal(std::tanh(ClampExpArgument(v)));
        case kSech: return 1.0 / std::cosh(ClampExpArgument(v));
        case kAtanh:
            if (std::fabs(v) >= 1.0) { Warn(kAtanhRange); return ClampToUnit(v); }
            return std::log((1.0 + v) / (1.0 - v)) / 2.0;
        case kAcosh:
            if (v < 1.0) { Warn(kAcoshRange); return UnitBySign(v); }
            return std::log(v + std::sqrt(v * v - 1.0));
        case kAsinh: return std::log(v + std::sqrt(v * v + 1.0));
        case kAcoth:
            if (std::fabs(v) <= 1.0) { Warn(kAcothRange); return UnitBySign(v); }
            return std::log((v + 1.0) / (v - 1.0)) / 2.0;
        case kAsech:
            if (v <= 0.0 || v >= 1.0) { Warn(kAsechRange); return 0.0; }
            return std::log(1.0 / v + std::sqrt(1.0 / (v * v) - 1.0));
        case kCosech: return Reciprocal(std::sinh(ClampExpArgument(v)));
        default: {  // kAcosech
            if (v == 0.0) { Warn(kAcosechRange); return v; }
            double w = 1.0 / v + std::sqrt(1.0 / (v * v) + 1.0);
            if (w <= 0.0) { Warn(kAcosechRange); return v; }
            return std::log(w);
        }
    }
}

namespace {

// The record's step for ApplyFunction on the value in slot target. When the
// value was an operand standing alone (sin(x)), the copy and the function
// become one step that reads the operand directly.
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
    rec.steps[rec.stepCount++] = Step{kStepFunction, static_cast<int8_t>(code), target, target, 0};
}

}  // namespace

void MatchFunctionName(int16_t p) {
    EngineState &st = engineState;
    if (p > 2) MatchNames(p, 3, kThreeLetterNames);
    if (p > 3) MatchNames(p, 4, kFourLetterNames);
    if (p > 4) MatchNames(p, 5, kFiveLetterNames);
    if (p > 5 && st.functionCode == kCosec && st.formula[p - 6] == 'a') st.functionCode = kAcosec;
}

// Only the last four letters are compared; an "a" before them makes the
// inverse (asinh is "sinh" after "a"), "co" before "sech" makes cosech.
void MatchHyperbolicName(int16_t p) {
    EngineState &st = engineState;
    if (p > 3) MatchNames(p, 4, kHyperbolicNames);
    if (p > 4 && st.functionCode != kNone && st.formula[p - 5] == 'a') st.functionCode += 5;
    if (p > 5 && st.functionCode == kSech && st.formula[p - 6] == 'c' && st.formula[p - 5] == 'o') {
        st.functionCode = kCosech;
    }
    if (p > 6 && st.functionCode == kCosech && st.formula[p - 7] == 'a') st.functionCode = kAcosech;
}

void ApplyFunction(int16_t p) {
    EngineState &st = engineState;
    const int16_t code = st.functionCode;
    if (code == kRnd || code == kFix || code == kSgn) {
        SetReturnCode(kBadWord);
        return;
    }
    Value &last = st.values[st.valueCount - 1];
    last.value = FunctionValue(code, last.value);
    if (evaluationRecord.recording) {
        RecordFunction(code, static_cast<int16_t>(kSlotFirstValue + st.valueCount - 1));
    }

    const int length = NameLength(code);
    last.start = static_cast<int16_t>(last.start - length);
    std::memset(st.formula + p - length, '$', static_cast<size_t>(length));
}

double ClampExpArgument(double v) {
    if (v > 709.0) {
        SetReturnCode(kExpTooLarge);
        v = 709.0;
    }
    if (v < -708.0) {
        SetReturnCode(kExpTooSmall);
        v = -708.0;
    }
    return v;
}

double ClampToUnit(double v) {
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    return v;
}

double UnitBySign(double v) { return v < 0.0 ? -1.0 : 1.0; }

double TruncateToInt32(double v) {
    // Converting a double outside the range of int32_t is undefined in C++;
    // such values, and NaN, give INT32_MIN as the processor's truncating
    // conversion does.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<double>(static_cast<int32_t>(v));
    return static_cast<double>(INT32_MIN);
}

}  // namespace ostrel::engine
