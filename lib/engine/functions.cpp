// The function library: the name in front of a pair of parentheses is
// looked up before the pair is evaluated (functionCode), and the function
// is applied to the pair's value once the pair has closed. A guard that
// fires raises a warning, gives the function's fixed fallback value and
// lets the evaluation go on; rnd, fix and sgn are names without a function
// and end with OSTREL_BAD_WORD. Names, their lengths and codes come from
// the table of functions (function_table.h).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/function_values.h"
#include "engine/recorder.h"

namespace ostrel::engine {

namespace {

using namespace functions;

// The shortest and longest names that MatchFunctionName compares whole.
constexpr int kShortestWholeName = 3;
constexpr int kLongestWholeName = 5;
constexpr int kHyperbolicNameLength = 4;

// Sets functionCode to the code of each row of rows found the way finding
// says, with length letters, whose name is the text in numberText.
template <size_t N>
void MatchRows(int length, Finding finding, const FunctionRow (&rows)[N]) {
    EngineState &st = engineState;
    for (const FunctionRow &row : rows) {
        if (row.finding == finding && row.length == length && std::strcmp(st.numberText, row.name) == 0) {
            st.functionCode = row.code;
        }
    }
}

// Copies the length characters before p into numberText and compares them
// with the names of that length found the way finding says; a match sets
// functionCode (a later match replaces an earlier one).
void MatchNames(int16_t p, int length, Finding finding) {
    EngineState &st = engineState;
    std::memcpy(st.numberText, st.formula + p - length, static_cast<size_t>(length));
    st.numberText[length] = '\0';
    MatchRows(length, finding, kFunctions);
    MatchRows(length, finding, kNamesWithoutFunction);
}

// The length of each code's name, indexed by code (0 for no name).
struct NameLengths {
    int16_t of[kAcosech + 1] = {};
};

constexpr NameLengths MakeNameLengths() {
    NameLengths lengths;
    for (const FunctionRow &row : kFunctions) lengths.of[row.code] = row.length;
    for (const FunctionRow &row : kNamesWithoutFunction) lengths.of[row.code] = row.length;
    return lengths;
}

constexpr NameLengths kNameLengths = MakeNameLengths();

int NameLength(int16_t code) { return code > kNone && code <= kAcosech ? kNameLengths.of[code] : 0; }

}  // namespace

// Three, then four, then five letters before p; an "a" before cosec makes
// acosec.
void MatchFunctionName(int16_t p) {
    EngineState &st = engineState;
    for (int length = kShortestWholeName; length <= kLongestWholeName; ++length) {
        if (p >= length) MatchNames(p, length, Finding::kWhole);
    }
    if (p > 5 && st.functionCode == kCosec && st.formula[p - 6] == 'a') st.functionCode = kAcosec;
}

// Only the last four letters are compared; an "a" before them makes the
// inverse (asinh is "sinh" after "a"), "co" before "sech" makes cosech.
void MatchHyperbolicName(int16_t p) {
    EngineState &st = engineState;
    if (p >= kHyperbolicNameLength) MatchNames(p, kHyperbolicNameLength, Finding::kHyperbolic);
    if (p > 4 && st.functionCode != kNone && st.formula[p - 5] == 'a') {
        st.functionCode = static_cast<int16_t>(st.functionCode + kInverseHyperbolicOffset);
    }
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
