// Any bytes as the text of a bound field. The value is always a finite
// number, and it behaves as a number read from the start of the text:
//   - blanks and tabs before it change nothing;
//   - nothing after a blank that follows it changes it;
//   - a minus sign in front of an unsigned decimal number negates it, a
//     plus sign keeps it;
//   - "&H" / "&O" give a whole number of at least 0, equal to the C
//     reader's for digit runs that fit exactly, and either letter case
//     reads the same;
//   - a text that is one complete decimal number with an "E" exponent or
//     none reads as the C reader reads it (the largest double beyond the
//     range).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bound_value.h"
#include "fuzz_support.h"

namespace {

using namespace zerkon::fuzz;
using zerkon::window::BoundValue;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int RadixDigit(char c, int radix) {
    int v = -1;
    if (IsDigit(c)) v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < radix ? v : -1;
}

// The whole text is [sign]digits[.digits][(e|E)[sign]digits], or the same
// with no digits before the point.
bool IsCompleteDecimal(std::string_view t) {
    size_t p = 0;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    size_t digits = 0;
    while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && IsDigit(t[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
        size_t exponentDigits = 0;
        while (p < t.size() && IsDigit(t[p])) ++p, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return p == t.size();
}

void CheckRadix(std::string_view stripped, double value) {
    if (stripped.size() < 2 || stripped[0] != '&') return;
    const char letter = stripped[1];
    const int radix = (letter == 'h' || letter == 'H') ? 16 : (letter == 'o' || letter == 'O') ? 8 : 0;
    if (radix == 0) {
        FUZZ_CHECK(value == 0.0);
        return;
    }
    FUZZ_CHECK(value >= 0.0 && value == std::floor(value));
    std::string other(stripped);
    other[1] = static_cast<char>(letter ^ 0x20);
    FUZZ_CHECK(SameValue(BoundValue(other), value));
    // Up to 13 hexadecimal or 17 octal digits the value is below 2^53:
    // exact.
    size_t count = 0;
    while (2 + count < stripped.size() && RadixDigit(stripped[2 + count], radix) >= 0) ++count;
    if (count <= (radix == 16 ? 13u : 17u)) {
        const std::string digits(stripped.substr(2, count));
        const double expected = count == 0 ? 0.0 : static_cast<double>(std::strtoull(digits.c_str(), nullptr, radix));
        FUZZ_CHECK(value == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const double value = BoundValue(text);
    FUZZ_CHECK(std::isfinite(value));

    FUZZ_CHECK(SameValue(BoundValue(" \t " + text), value));

    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    const std::string_view stripped = std::string_view(text).substr(start);
    if (stripped.empty()) {
        FUZZ_CHECK(value == 0.0);
        return 0;
    }
    FUZZ_CHECK(SameValue(BoundValue(text + " 9"), value));
    FUZZ_CHECK(SameValue(BoundValue(text + "\t-1e5"), value));

    if (IsDigit(stripped[0]) || stripped[0] == '.') {
        FUZZ_CHECK(BoundValue("-" + std::string(stripped)) == -value);
        FUZZ_CHECK(BoundValue("+" + std::string(stripped)) == value);
    }
    CheckRadix(stripped, value);

    if (IsCompleteDecimal(stripped)) {
        const std::string copy(stripped);
        double expected = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(expected)) expected = std::copysign(DBL_MAX, expected);
        FUZZ_CHECK(SameValue(value, expected));
    }
    return 0;
}
