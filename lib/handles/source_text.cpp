// The caller's text as code page 932 bytes with the origin of every byte
// (source_text.h).
#include "handles/source_text.h"

#include <cstring>
#include <string_view>

#include "engine/engine.h"
#include "engine/rewritten_characters.h"
#include "textcodec.h"

namespace ostrel::handles {

namespace {

using engine::kFullWidthLead;
using engine::kFullWidthBlankTrail;
using engine::kPiLead;
using engine::kPiTrail;
using engine::kPiText;

// The engine's reading of code page 932: a lead byte takes the next byte
// with it when there is one.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A lead byte that ends the text counts as a one-byte character, so i plus the length never passes
// the end and the walks below stay inside the string.
int CharacterLength(const std::string &bytes, size_t i) {
    return IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
}

// Keeps bytes and origins the same length, which the other functions rely on when they index both
// with one position.
void Append(SourceText &text, std::string_view bytes, Place origin) {
    for (char c : bytes) {
        text.bytes.push_back(c);
        text.origins.push_back(origin);
    }
}

// The length of the UTF-8 sequence at s (its bytes checked), or 0 when it
// is not a valid one: no overlong forms, no surrogates, nothing past U+10FFFF.
int Utf8SequenceLength(const unsigned char *s) {
    const unsigned char c = s[0];
    int n = 0;
    uint32_t least = 0;
    // C0 and C1 could start only overlong forms, and F5 and up only values past U+10FFFF, so
    // neither range is accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for n = 2, 3 or 4. E3
    // 81 82 starts with 3, then gives 0xC1, then 0x3042.
    uint32_t point = c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;  // also stops at the terminator
        point = (point << 6) | (s[k] & 0x3F);
    }
    // The first byte alone does not rule out every bad form: E0 80 80 decodes to 0, below the
    // 0x800 a three-byte sequence must reach, and ED A0 80 to the surrogate D800.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return n;
}

// Steps of NormaliseFormula, each rebuilding the text with its origins.
SourceText WithoutHalfWidthBlanks(const SourceText &in) {
    SourceText out;
    for (size_t i = 0; i < in.bytes.size(); ++i) {
        if (in.bytes[i] != ' ') Append(out, in.bytes.substr(i, 1), in.origins[i]);
    }
    return out;
}

// Reads bytes[i + 1], so callers first establish that the character at i has two bytes.
bool IsCharacter(const std::string &bytes, size_t i, unsigned char lead, unsigned char trail) {
    return static_cast<unsigned char>(bytes[i]) == lead && static_cast<unsigned char>(bytes[i + 1]) == trail;
}

SourceText WithoutFullWidthBlanks(const SourceText &in) {
    SourceText out;
    for (size_t i = 0; i < in.bytes.size();) {
        // Going by whole characters keeps a trail byte and the lead byte after it from being taken
        // for a full-width blank.
        const int n = CharacterLength(in.bytes, i);
        if (!(n == 2 && IsCharacter(in.bytes, i, kFullWidthLead, kFullWidthBlankTrail))) {
            for (int k = 0; k < n; ++k) Append(out, in.bytes.substr(i + k, 1), in.origins[i + k]);
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

// Each π becomes its digits, all of them from the π; letters are lowered
// character by character as the engine lowers them.
SourceText WithPiAndLowerCase(const SourceText &in) {
    SourceText out;
    for (size_t i = 0; i < in.bytes.size();) {
        const int n = CharacterLength(in.bytes, i);
        if (n == 2 && IsCharacter(in.bytes, i, kPiLead, kPiTrail)) {
            Append(out, kPiText, in.origins[i]);
        } else if (n == 1) {
            // Only one-byte characters are lowered: the trail byte of a two-byte character may lie
            // in A to Z, and changing it would make another character.
            char c = in.bytes[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            Append(out, std::string_view(&c, 1), in.origins[i]);
        } else {
            Append(out, std::string_view(in.bytes).substr(i, 2), in.origins[i]);
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

SourceText FromUtf8(const char *text) {
    SourceText out;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; s[i] != 0;) {
        const Place origin{static_cast<int32_t>(i), 1};
        if (s[i] < 0x80) {
            Append(out, std::string_view(text + i, 1), origin);
            ++i;
            continue;
        }
        const int n = Utf8SequenceLength(s + i);
        if (n == 0) {
            Append(out, "?", origin);
            ++i;
            continue;
        }
        const std::string converted =
            zerkon::text::Convert(std::string_view(text + i, static_cast<size_t>(n)), "UTF-8", "CP932");
        const bool whole = !converted.empty() && converted.size() <= 2 && converted != "?";
        // Every byte produced points to the whole UTF-8 sequence: a three-byte character at offset
        // 1 that converts to two bytes gives both of them the place {1, 3}.
        Append(out, whole ? std::string_view(converted) : std::string_view("?"), Place{origin.offset, n});
        i += static_cast<size_t>(n);
    }
    return out;
}

SourceText FromCp932(const char *text) {
    SourceText out;
    out.bytes = text;
    out.origins.resize(out.bytes.size());
    for (size_t i = 0; i < out.bytes.size();) {
        const int n = CharacterLength(out.bytes, i);
        // Both bytes of a pair get the place of the pair, so a code found on either one points to
        // the full character.
        for (int k = 0; k < n; ++k) out.origins[i + k] = Place{static_cast<int32_t>(i), n};
        i += static_cast<size_t>(n);
    }
    return out;
}

// Blanks vanish and π grows into digits, so positions in the result mean something only with the
// result's own origins.
SourceText Normalised(const SourceText &text) {
    return WithPiAndLowerCase(WithoutFullWidthBlanks(WithoutHalfWidthBlanks(text)));
}

Place PlaceOf(const SourceText &text, int first, int last) {
    const int size = static_cast<int>(text.origins.size());
    if (first < 0 || last < first || last >= size) return Place{};
    const Place &start = text.origins[static_cast<size_t>(first)];
    const Place &end = text.origins[static_cast<size_t>(last)];
    // Caller's bytes removed between the two ends, such as blanks, are counted in: {2, 1} to {5,
    // 3} gives {2, 6}.
    return Place{start.offset, end.offset + end.length - start.offset};
}

bool LocateTextCode(const std::string &normalised, int32_t code, int *first, int *last) {
    const int length = static_cast<int>(normalised.size());
    switch (code) {
        case engine::kBadWord: {
            // The vocabulary check of NormaliseFormula, on a copy.
            std::string covered = normalised;
            for (const auto &word : engine::engineState.vocabulary) {
                const size_t wordLength = std::strlen(word);
                for (size_t hit = covered.find(word); hit != std::string::npos; hit = covered.find(word, hit)) {
                    // Covering with as many "$" as the word has bytes keeps positions equal to
                    // those in normalised, and a later word cannot match characters already taken.
                    covered.replace(hit, wordLength, wordLength, '$');
                    hit += wordLength;
                }
            }
            const size_t bad = covered.find_first_not_of('$');
            if (bad == std::string::npos) return false;
            *first = static_cast<int>(bad);
            *last = *first + CharacterLength(normalised, bad) - 1;
            return true;
        }
        case engine::kMissingOpening:
        case engine::kMissingClosing: {
            // Positions of the "(" still waiting for their ")", outermost first.
            std::vector<int> open;
            for (int i = 0; i < length; ++i) {
                if (normalised[static_cast<size_t>(i)] == '(') open.push_back(i);
                if (normalised[static_cast<size_t>(i)] != ')') continue;
                if (open.empty()) {
                    *first = *last = i;
                    // The walk ends at the first unmatched ")", which is a place for 102 but not
                    // for 103.
                    return code == engine::kMissingOpening;
                }
                open.pop_back();
            }
            // The front is the earliest "(" left open: in "((x)" the inner one is popped and
            // position 0 remains.
            if (open.empty() || code != engine::kMissingClosing) return false;
            *first = *last = open.front();
            return true;
        }
        case engine::kEmptyParentheses: {
            const size_t pair = normalised.find("()");
            if (pair == std::string::npos) return false;
            *first = static_cast<int>(pair);
            *last = *first + 1;
            return true;
        }
        default: return false;
    }
}

}  // namespace ostrel::handles
