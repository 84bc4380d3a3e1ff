// A caller's formula text as the engine reads it (code page 932 bytes),
// with the place in the caller's own text that every byte comes from, so
// that a fatal code found in the engine's text can point into the caller's.
//
// The normalised form follows NormaliseFormula step by step (half-width
// blanks, then full-width blanks, π, lower case), carrying the places
// along; the compile checks that it equals the engine's text before it
// trusts a place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::handles {

// Bytes of the caller's text: where a character starts and how long it is.
struct Place {
    int32_t offset = -1;  // -1: no place
    int32_t length = 0;
};

struct SourceText {
    std::string bytes;           // code page 932
    std::vector<Place> origins;  // one per byte: the caller's character it came from
};

// The caller's UTF-8 text converted character by character. A character
// without a code page 932 form, and every byte that is not valid UTF-8,
// becomes "?", which no formula accepts.
SourceText FromUtf8(const char *text);

// The caller's code page 932 text, each character its own origin.
SourceText FromCp932(const char *text);

// What NormaliseFormula makes of text, with the origins carried along.
SourceText Normalised(const SourceText &text);

// The caller's bytes from the character of byte first to the end of the
// character of byte last (positions in text); no place when they fall
// outside it.
Place PlaceOf(const SourceText &text, int first, int last);

// Where in the normalised text a code of normalisation or of the pairing of
// parentheses lies, as first and last byte; false when it names no place.
// 100: the first character that no vocabulary word covers; 102: the first
// ")" without its "("; 103: the first "(" never closed; 104: the first "()".
bool LocateTextCode(const std::string &normalised, int32_t code, int *first, int *last);

}  // namespace ostrel::handles
