// The number pattern "####.#####": a double rounded half away from zero on
// its exact binary value, right-aligned in a fixed number of positions.
#include "formats.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zerkon::forms {

namespace {

// The most '#' on either side that a pattern may have; more than any
// double's meaningful digits, well inside the exact expansion below.
constexpr size_t kMaxPositions = 30;
// A double below 1e30 has at most 1074 significant decimals after the
// point and 31 digits before it: "%.1100f" prints all of them exactly
// (glibc prints the exact binary value), so no rounding happens there.
constexpr int kExactDecimals = 1100;
constexpr double kLargestExpanded = 1e30;

struct Pattern {
    size_t integerPositions;
    size_t decimals;
};

bool ParsePattern(std::string_view pattern, Pattern &out) {
    const size_t point = pattern.find('.');
    const std::string_view before = pattern.substr(0, point);
    const std::string_view after = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    if (before.empty() || before.size() > kMaxPositions || after.size() > kMaxPositions) return false;
    if (before.find_first_not_of('#') != std::string_view::npos) return false;
    if (after.find_first_not_of('#') != std::string_view::npos) return false;
    if (point != std::string_view::npos && after.empty()) return false;
    out = {before.size(), after.size()};
    return true;
}

// The runtime's form of a number printed without a pattern: the shortest
// decimal text that reads back as the same double.
std::string PlainForm(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Built by appending: GCC 12 at -O2/-O3 takes "%" + a temporary (an insert
// at the front) for an overlapping copy and warns (-Wrestrict) falsely.
std::string Overflow(double value) {
    std::string text(1, '%');
    text += PlainForm(value);
    return text;
}

// Adds one unit to the last digit of a string of decimal digits; returns
// true when the carry runs out of the front ("99" -> "00", carry).
bool Increment(std::string &digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    Pattern shape{};
    if (!ParsePattern(pattern, shape) || !std::isfinite(value) || std::fabs(value) >= kLargestExpanded)
        return Overflow(value);

    // The exact decimal expansion of the magnitude.
    char buffer[kExactDecimals + 64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", kExactDecimals, std::fabs(value));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return Overflow(value);
    const std::string_view exact(buffer, static_cast<size_t>(length));
    // The decimal separator follows LC_NUMERIC, which Qt sets from the
    // user's locale: take whatever ends the integer digits.
    const size_t point = exact.find_first_not_of("0123456789");
    if (point == std::string_view::npos || point + 2 + shape.decimals > exact.size()) return Overflow(value);
    std::string integer(exact.substr(0, point));
    std::string decimals(exact.substr(point + 1, shape.decimals));
    const char firstCut = exact[point + 1 + shape.decimals];

    // Half away from zero: the magnitude goes up when the first digit cut
    // off is 5 or more.
    if (firstCut >= '5' && Increment(decimals) && Increment(integer)) integer.insert(integer.begin(), '1');
    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);

    // A negative value keeps its sign even when it rounds to zero; zero
    // itself (negative zero too) has none.
    const bool negative = value < 0.0;
    std::string head(negative ? 1 : 0, '-');
    head += integer;
    if (head.size() > shape.integerPositions) return Overflow(value);
    std::string text(shape.integerPositions - head.size(), ' ');
    text += head;
    if (shape.decimals > 0) text += "." + decimals;
    return text;
}

}  // namespace zerkon::forms
