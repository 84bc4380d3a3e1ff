// The console layer of the console programs: screen clearing, form-feed
// indents, line output, line and character input, and the number
// conversions of their entries.
//
// The programs keep their texts as code page 932 bytes; every text goes
// through Write, which converts it to the user's encoding. Typed
// equations come back converted to code page 932 (ReadEquation).
//
// End of standard input and overlong lines:
// - A line longer than the buffer it is read into keeps as much as the
//   buffer holds (49 bytes for an entry, 999 bytes of code page 932 for an
//   equation); the rest of that line is read and discarded, and the next
//   read starts on the next line.
// - A last line without a newline still counts as a line.
// - When standard input has ended, the reading functions return false and
//   the programs end with exit code 0; nothing ever waits or loops on a
//   closed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace zerkon::console {

// The streams a console program talks through. terminal says whether out
// is an interactive terminal: it decides how clearing and indents show.
struct Console {
    std::FILE *in;
    std::FILE *out;
    bool terminal;
};

// Room of the entry buffer: 49 bytes of text and the terminating zero.
constexpr std::size_t kEntryCapacity = 50;
// Room of the equation buffer: 999 bytes of text and the terminating zero.
constexpr std::size_t kEquationCapacity = 1000;

// Takes the user's locale for text (so the user's encoding is known) and
// keeps the C notation for numbers, which the entries and the printed
// numbers use whatever the locale.
void StartConsole();

// Standard input and output; terminal when standard output is one.
Console StandardConsole();

// On a terminal: clears the screen and homes the cursor. Otherwise nothing.
void ClearScreen(const Console &console);

// The indent of formFeeds form feeds: the bytes 0x0C, or one blank each on
// a terminal.
void Indent(const Console &console, int formFeeds);

// Writes code page 932 text in the user's encoding, without a line end.
void Write(const Console &console, std::string_view cp932);

// Writes a number in the console notation (six significant digits, an
// exponent of at least three digits).
void WriteNumber(const Console &console, double value);

// Writes an integer in decimal.
void WriteInteger(const Console &console, std::int32_t value);

// Ends the line and flushes the output.
void LineEnd(const Console &console);

// Write, then LineEnd.
void WriteLine(const Console &console, std::string_view cp932);

// Reads one line into buffer (capacity at least 1): at most capacity - 1
// bytes and a terminating zero are stored; the newline is consumed and not
// stored; the rest of a longer line is discarded. The output is flushed
// first, so a prompt is seen. Returns false at end of input.
bool ReadLine(const Console &console, char *buffer, std::size_t capacity);

// Reads one line typed in the user's encoding and stores its code page 932
// form into equation (capacity at least 1): at most capacity - 1 bytes,
// never ending inside a double-byte character, and a terminating zero.
// Characters without a code page 932 form arrive as "?". Returns false at
// end of input.
bool ReadEquation(const Console &console, char *equation, std::size_t capacity);

// Reads one character and discards it. Returns false at end of input.
bool ReadCharacter(const Console &console);

// The decimal conversion of an entry: leading white space skipped, the
// longest prefix that forms a decimal number (optional sign, digits with an
// optional point, optional exponent) converted, 0.0 when there is none.
// Hexadecimal numbers, "inf" and "nan" read as their valid prefix ("0x10"
// as 0, "inf" as 0).
double EntryNumber(const char *entry);

// The menu choice of an entry: its number truncated toward zero to a 64-bit
// integer (saturated, NaN giving 0), of which the low 16 bits are taken as
// a signed number.
std::int32_t MenuChoice(const char *entry);

// The length of the longest prefix of cp932 of at most limit bytes that
// does not end inside a double-byte character.
std::size_t Cp932PrefixLength(std::string_view cp932, std::size_t limit);

}  // namespace zerkon::console
