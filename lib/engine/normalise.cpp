// NormaliseFormula: the canonical form of the typed text, which the compile
// cache compares and the compiler reads. Reads and writes formula; sets
// length, workText and checkText. Ends with 0, 100 (a character that no
// vocabulary word covers) or 111 (π made the text longer than 999 bytes).
#include <cstring>

#include "engine/engine.h"
#include "engine/rewritten_characters.h"

namespace ostrel::engine {

namespace {

constexpr int kPiTextLength = sizeof kPiText - 1;

// A lead byte of code page 932 takes the next byte with it.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the character that starts at text[i] (2 only when a trail byte follows).
int CharacterLength(const char *text, int i) {
    return IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0' ? 2 : 1;
}

bool IsCharacter(const char *text, int i, unsigned char lead, unsigned char trail) {
    return static_cast<unsigned char>(text[i]) == lead &&
           static_cast<unsigned char>(text[i + 1]) == trail;
}

void RemoveHalfWidthBlanks(char *text) {
    int out = 0;
    for (int i = 0; text[i] != '\0'; ++i) {
        if (text[i] != ' ') text[out++] = text[i];
    }
    text[out] = '\0';
}

// Character by character, so that the trail byte of one character and the
// lead byte of the next are never taken for a blank.
void RemoveFullWidthBlanks(char *text) {
    int out = 0;
    for (int i = 0; text[i] != '\0';) {
        int n = CharacterLength(text, i);
        if (!(n == 2 && IsCharacter(text, i, kFullWidthLead, kFullWidthBlankTrail))) {
            for (int k = 0; k < n; ++k) text[out++] = text[i + k];
        }
        i += n;
    }
    text[out] = '\0';
}

// Each π becomes "3.1416", character by character. The text is rebuilt in
// scratch, which holds the longest formula; a result longer than 999 bytes
// ends with 111 and leaves text as it was.
void ReplacePi(char *text, char *scratch) {
    int out = 0;
    for (int i = 0; text[i] != '\0';) {
        int n = CharacterLength(text, i);
        bool pi = n == 2 && IsCharacter(text, i, kPiLead, kPiTrail);
        const char *piece = pi ? kPiText : text + i;
        int pieceLength = pi ? kPiTextLength : n;
        if (out + pieceLength > kFormulaMax) {
            SetReturnCode(kFormulaTooLong);
            return;
        }
        std::memcpy(scratch + out, piece, static_cast<size_t>(pieceLength));
        out += pieceLength;
        i += n;
    }
    scratch[out] = '\0';
    std::memcpy(text, scratch, static_cast<size_t>(out) + 1);
}

// Character by character: the trail byte of a two-byte character (the 0x41
// of "ア") is no letter.
void LowerCase(char *text) {
    for (int i = 0; text[i] != '\0';) {
        int n = CharacterLength(text, i);
        if (n == 1 && text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
        i += n;
    }
}

// Replaces every occurrence of every vocabulary word by as many "$", longer
// words first, and tells whether nothing else remains.
bool ConsistsOfVocabulary(char *text) {
    for (const auto &word : engineState.vocabulary) {
        size_t wordLength = std::strlen(word);
        // "$" is in no word, so no occurrence can reach back into a replaced
        // one: searching on from the last replacement finds them all.
        for (char *hit = std::strstr(text, word); hit != nullptr; hit = std::strstr(hit, word)) {
            std::memset(hit, '$', wordLength);
            hit += wordLength;
        }
    }
    for (int i = 0; text[i] != '\0'; ++i) {
        if (text[i] != '$') return false;
    }
    return true;
}

}  // namespace

void NormaliseFormula() {
    EngineState &st = engineState;
    SetReturnCode(kSuccess);
    RemoveHalfWidthBlanks(st.formula);
    RemoveFullWidthBlanks(st.formula);
    ReplacePi(st.formula, st.checkText);
    if (IsFatal(st.returnCode)) return;
    LowerCase(st.formula);

    st.length = static_cast<int16_t>(std::strlen(st.formula));
    std::memcpy(st.workText, st.formula, static_cast<size_t>(st.length));

    std::memcpy(st.checkText, st.formula, static_cast<size_t>(st.length) + 1);
    SetReturnCode(ConsistsOfVocabulary(st.checkText) ? kSuccess : kBadWord);
}

}  // namespace ostrel::engine
