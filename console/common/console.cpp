#include "console.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "numberformat.h"
#include "textcodec.h"

namespace zerkon::console {

namespace {

// Clear the whole screen, then put the cursor at the top left.
constexpr char kClearSequence[] = "\x1b[H\x1b[2J";
constexpr char kFormFeed = '\x0C';

// A typed character takes at most four bytes in the user's encoding and at
// least one byte in code page 932, so this many typed bytes always cover a
// full equation buffer.
constexpr std::size_t kTypedBytesPerByte = 4;

void WriteBytes(const Console &console, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), console.out);
}

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

void StartConsole() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

Console StandardConsole() {
    return Console{stdin, stdout, isatty(STDOUT_FILENO) == 1};
}

void ClearScreen(const Console &console) {
    if (!console.terminal) return;
    WriteBytes(console, kClearSequence);
    std::fflush(console.out);
}

void Indent(const Console &console, int formFeeds) {
    const char mark = console.terminal ? ' ' : kFormFeed;
    for (int i = 0; i < formFeeds; ++i) std::fputc(mark, console.out);
}

void Write(const Console &console, std::string_view cp932) {
    WriteBytes(console, text::ToUser(cp932));
}

void WriteNumber(const Console &console, double value) {
    char notation[format::kStreamNumberMax];
    const int length = format::StreamNumber(value, notation);
    WriteBytes(console, std::string_view(notation, static_cast<std::size_t>(length)));
}

void WriteInteger(const Console &console, std::int32_t value) {
    std::fprintf(console.out, "%d", static_cast<int>(value));
}

void LineEnd(const Console &console) {
    std::fputc('\n', console.out);
    std::fflush(console.out);
}

void WriteLine(const Console &console, std::string_view cp932) {
    Write(console, cp932);
    LineEnd(console);
}

bool ReadLine(const Console &console, char *buffer, std::size_t capacity) {
    std::fflush(console.out);
    std::size_t length = 0;
    bool readAnything = false;
    for (;;) {
        const int c = std::getc(console.in);
        if (c == EOF) break;
        readAnything = true;
        if (c == '\n') break;
        // Past the buffer's room the line is still read to its end, so
        // the next read starts on the next line.
        if (length + 1 < capacity) buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    return readAnything;
}

bool ReadEquation(const Console &console, char *equation, std::size_t capacity) {
    std::vector<char> typed(kTypedBytesPerByte * (capacity - 1) + 1);
    if (!ReadLine(console, typed.data(), typed.size())) {
        equation[0] = '\0';
        return false;
    }
    const std::string cp932 = text::FromUser(typed.data());
    const std::size_t length = Cp932PrefixLength(cp932, capacity - 1);
    cp932.copy(equation, length);
    equation[length] = '\0';
    return true;
}

bool ReadCharacter(const Console &console) {
    std::fflush(console.out);
    return std::getc(console.in) != EOF;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the digits at text[at...].
std::size_t DigitsFrom(const char *text, std::size_t at) {
    std::size_t end = at;
    while (IsDigit(text[end])) ++end;
    return end - at;
}

// The length of the decimal number at the start of text: an optional sign,
// digits with an optional point (at least one digit in all), then an
// optional exponent (e or E, an optional sign, at least one digit). 0 when
// text does not start with such a number. Hexadecimal numbers, "inf" and
// "nan" are no numbers here: their valid prefix ("0" of "0x10") is.
std::size_t DecimalNumberLength(const char *text) {
    std::size_t at = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t whole = DigitsFrom(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (text[at] == '.') {
        fraction = DigitsFrom(text, at + 1);
        if (whole > 0 || fraction > 0) at += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return 0;
    if (text[at] == 'e' || text[at] == 'E') {
        const std::size_t sign = (text[at + 1] == '+' || text[at + 1] == '-') ? 1 : 0;
        const std::size_t exponent = DigitsFrom(text, at + 1 + sign);
        if (exponent > 0) at += 1 + sign + exponent;
    }
    return at;
}

}  // namespace

double EntryNumber(const char *entry) {
    while (IsBlank(*entry)) ++entry;
    const std::size_t length = DecimalNumberLength(entry);
    if (length == 0) return 0.0;
    // Only the checked prefix reaches the C library's conversion, which
    // would also read hexadecimal numbers, infinities and NaNs.
    const std::string number(entry, length);
    return std::strtod(number.c_str(), nullptr);
}

std::int32_t MenuChoice(const char *entry) {
    const double value = EntryNumber(entry);
    // Out of range or NaN the conversion to an integer would be undefined:
    // saturate instead (no such value has 1 to 4 in its low 16 bits).
    constexpr double kTwoTo63 = 9223372036854775808.0;
    std::int64_t whole;
    if (std::isnan(value)) {
        whole = 0;
    } else if (value >= kTwoTo63) {
        whole = std::numeric_limits<std::int64_t>::max();
    } else if (value < -kTwoTo63) {
        whole = std::numeric_limits<std::int64_t>::min();
    } else {
        whole = static_cast<std::int64_t>(value);  // truncates toward zero
    }
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFFu);
    return static_cast<std::int16_t>(low);
}

std::size_t Cp932PrefixLength(std::string_view cp932, std::size_t limit) {
    std::size_t length = 0;
    while (length < cp932.size()) {
        const std::size_t next =
            length + (IsCp932LeadByte(static_cast<unsigned char>(cp932[length])) ? 2 : 1);
        if (next > limit) break;
        length = next;
    }
    return length < cp932.size() ? length : cp932.size();
}

}  // namespace zerkon::console
