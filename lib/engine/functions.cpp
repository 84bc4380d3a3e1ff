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
#include "engine/function_values.h"
#include "engine/recorder.h"

namespace ostrel::engine {

namespace {

using namespace functions;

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
    if (Recording()) RecordFunction(code, static_cast<int16_t>(kSlotFirstValue + st.valueCount - 1));

    const int length = NameLength(code);
    last.start = static_cast<int16_t>(last.start - length);
    std::memset(st.formula + p - length, '$', static_cast<size_t>(length));
}

}  // namespace ostrel::engine
