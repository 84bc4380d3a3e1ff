// CompileFormula: the only structure the engine derives from the text, the
// pairs of parentheses and their nesting levels. Reads formula, workText
// and length; writes pairs, pairCount, maxLevel and workText (each paired
// "(" becomes "$"). Ends with 0, 102 (a ")" without its "("), 103 (a "("
// never closed), 104 (empty parentheses or empty text) or 112 (more than
// 256 pairs).
#include "engine/engine.h"

namespace ostrel::engine {

namespace {

// 102 when a ")" comes before its "(", 103 when a "(" stays open; 102 wins.
int16_t CheckBalance() {
    const EngineState &st = engineState;
    int16_t depth = 0;
    for (int16_t i = 0; i < st.length && depth >= 0; ++i) {
        if (st.formula[i] == '(') ++depth;
        if (st.formula[i] == ')') --depth;
    }
    if (depth < 0) return kMissingOpening;
    if (depth > 0) return kMissingClosing;
    return kSuccess;
}

// The nearest "(" left of close that is not paired yet. The balance check
// guarantees there is one.
int16_t FindOpening(int16_t close) {
    int16_t open = static_cast<int16_t>(close - 1);
    while (open > 0 && engineState.workText[open] != '(') --open;
    return open;
}

// Pairs are stored in the order of their ")" from left to right, so every
// pair comes after the pairs inside it.
int16_t PairParentheses() {
    EngineState &st = engineState;
    st.pairCount = 0;
    if (st.length == 0) return kEmptyParentheses;
    for (int16_t close = 0; close < st.length; ++close) {
        if (st.workText[close] != ')') continue;
        if (st.pairCount == kPairMax) return kTooManyPairs;
        int16_t open = FindOpening(close);
        st.pairs[st.pairCount] = Pair{open, close, 0};
        st.workText[open] = '$';
        if (close < open + 2) return kEmptyParentheses;
        ++st.pairCount;
    }
    return kSuccess;
}

void AssignLevels() {
    EngineState &st = engineState;
    st.maxLevel = 0;
    for (int16_t k = 0; k < st.pairCount; ++k) {
        Pair &outer = st.pairs[k];
        int16_t highestInside = 0;
        for (int16_t j = 0; j < st.pairCount; ++j) {
            const Pair &inner = st.pairs[j];
            if (j != k && inner.open >= outer.open && inner.open <= outer.close &&
                inner.level > highestInside) {
                highestInside = inner.level;
            }
        }
        outer.level = static_cast<int16_t>(highestInside + 1);
        if (outer.level > st.maxLevel) st.maxLevel = outer.level;
    }
}

}  // namespace

void CompileFormula() {
    int16_t code = CheckBalance();
    if (code == kSuccess) code = PairParentheses();
    SetReturnCode(code);
    if (code != kSuccess) return;
    AssignLevels();
}

}  // namespace ostrel::engine
