#include "bound_value.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace zerkon::window {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit in `radix` (8 or 16), or -1.
int DigitValue(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < radix ? value : -1;
}

// Decimal text is read with the point, whatever the user's locale says.
double ReadDecimal(const std::string &number) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(number.c_str(), nullptr, cLocale);
}

double Saturate(double value) {
    if (std::isinf(value)) return std::copysign(DBL_MAX, value);
    return value;
}

// "&H..." or "&O...": the digits after the two-character prefix. Each
// digit multiplies by the radix, so a run of digits too long for a double
// saturates instead of growing to infinity.
double RadixValue(std::string_view digits, int radix) {
    double value = 0.0;
    for (char c : digits) {
        const int digit = DigitValue(c, radix);
        if (digit < 0) break;
        value = Saturate(value * radix + digit);
    }
    return value;
}

// The longest prefix of `text` that is a decimal number: sign, digits,
// point, digits, exponent. Empty when it holds no digit before the
// exponent. The exponent letter "D" is written as "E" for strtod.
std::string DecimalPrefix(std::string_view text) {
    std::string number;
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number += text[pos++];
    bool digits = false;
    while (pos < text.size() && IsDigit(text[pos])) {
        number += text[pos++];
        digits = true;
    }
    if (pos < text.size() && text[pos] == '.') {
        number += text[pos++];
        while (pos < text.size() && IsDigit(text[pos])) {
            number += text[pos++];
            digits = true;
        }
    }
    if (!digits) return {};
    // An exponent counts only with at least one digit.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
        size_t look = pos + 1;
        std::string exponent = "e";
        if (look < text.size() && (text[look] == '+' || text[look] == '-')) exponent += text[look++];
        if (look < text.size() && IsDigit(text[look])) {
            while (look < text.size() && IsDigit(text[look])) exponent += text[look++];
            number += exponent;
        }
    }
    return number;
}

}  // namespace

double BoundValue(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    text.remove_prefix(start);
    if (text.empty()) return 0.0;

    if (text[0] == '&') {
        if (text.size() < 2) return 0.0;
        if (text[1] == 'h' || text[1] == 'H') return RadixValue(text.substr(2), 16);
        if (text[1] == 'o' || text[1] == 'O') return RadixValue(text.substr(2), 8);
        return 0.0;
    }

    const std::string number = DecimalPrefix(text);
    if (number.empty()) return 0.0;
    // strtod rounds correctly, gives ±HUGE_VAL beyond the range and a tiny
    // value or 0 below it; only the overflow needs care.
    return Saturate(ReadDecimal(number));
}

}  // namespace zerkon::window
