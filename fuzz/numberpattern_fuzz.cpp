// The number pattern "####.#####" for any pattern text and any double.
// With a pattern of that shape and a value that fits, the text has exactly
// the pattern's width, the sign and digits right-aligned, and reads back
// within half a unit of the last decimal (a negative value keeps its
// minus sign, zero has none). Otherwise it is "%" and the shortest form
// that reads back as the value itself; that happens only when the value
// needs more integer positions than the pattern has, is not finite, or the
// pattern has another shape.
//
// Input: the pattern, then optionally a zero byte and the value (a
// selector byte, or 0x80 and up and the eight bytes of its bits).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forms.h"
#include "fuzz_support.h"

namespace {

using namespace zerkon::fuzz;

constexpr size_t kMaxPositions = 30;

struct Shape {
    bool valid = false;
    size_t integerPositions = 0;
    size_t decimals = 0;
};

// The pattern's shape: 1 to 30 '#', optionally a point and 1 to 30 '#'.
Shape ShapeOf(std::string_view pattern) {
    const size_t point = pattern.find('.');
    const std::string_view before = pattern.substr(0, point);
    const bool hasPoint = point != std::string_view::npos;
    const std::string_view after = hasPoint ? pattern.substr(point + 1) : std::string_view();
    Shape shape;
    shape.valid = !before.empty() && before.size() <= kMaxPositions && after.size() <= kMaxPositions &&
                  before.find_first_not_of('#') == std::string_view::npos &&
                  after.find_first_not_of('#') == std::string_view::npos && (!hasPoint || !after.empty());
    shape.integerPositions = before.size();
    shape.decimals = after.size();
    return shape;
}

void CheckPlainForm(std::string_view plain, double value) {
    if (std::isnan(value)) {
        FUZZ_CHECK(plain == "nan" || plain == "-nan");
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(plain == (value < 0 ? "-inf" : "inf"));
        return;
    }
    const std::string copy(plain);
    char *end = nullptr;
    const double back = std::strtod(copy.c_str(), &end);
    FUZZ_CHECK(end == copy.c_str() + copy.size());
    FUZZ_CHECK(SameValue(back, value));
}

void CheckFitted(const std::string &text, const Shape &shape, double value) {
    const size_t width = shape.integerPositions + (shape.decimals > 0 ? shape.decimals + 1 : 0);
    FUZZ_CHECK(text.size() == width);
    const size_t head = text.find_first_not_of(' ');
    FUZZ_CHECK(head != std::string::npos);
    std::string_view number(text);
    number.remove_prefix(head);
    const bool negative = number[0] == '-';
    FUZZ_CHECK(negative == (value < 0.0));
    if (negative) number.remove_prefix(1);
    const size_t point = number.find('.');
    const std::string_view integer = number.substr(0, point);
    FUZZ_CHECK(!integer.empty() && integer.find_first_not_of("0123456789") == std::string_view::npos);
    FUZZ_CHECK(integer.size() == 1 || integer[0] != '0');
    FUZZ_CHECK(text.size() - head - (negative ? 1 : 0) - integer.size() == (shape.decimals > 0 ? shape.decimals + 1 : 0));
    if (shape.decimals > 0) {
        FUZZ_CHECK(point == integer.size());
        FUZZ_CHECK(number.substr(point + 1).find_first_not_of("0123456789") == std::string_view::npos);
    }
    const double back = std::strtod(text.c_str(), nullptr);
    const double halfUnit = 0.5 * std::pow(10.0, -static_cast<double>(shape.decimals));
    FUZZ_CHECK(std::fabs(back - value) <= halfUnit * (1.0 + 1e-9) + std::fabs(value) * 4e-16);
}

// A value written as overflow must need more positions than there are:
// sign and at least one integer digit, and 10^k needs k + 1 digits.
void CheckOverflowJustified(const Shape &shape, double value) {
    if (!shape.valid || !std::isfinite(value) || std::fabs(value) >= 1e30) return;
    const double room = static_cast<double>(shape.integerPositions) - (value < 0.0 ? 1.0 : 0.0);
    if (room < 1.0) return;
    const double halfUnit = 0.5 * std::pow(10.0, -static_cast<double>(shape.decimals));
    FUZZ_CHECK(std::fabs(value) * (1.0 + 1e-12) + halfUnit >= std::pow(10.0, room));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input = Input::Split(data, size);
    const std::string &pattern = input.text;
    const double value = input.Number(1234.56789);
    const Shape shape = ShapeOf(pattern);

    const std::string text = zerkon::forms::FormatNumber(value, pattern);
    FUZZ_CHECK(!text.empty());
    if (text[0] == '%') {
        CheckPlainForm(std::string_view(text).substr(1), value);
        CheckOverflowJustified(shape, value);
        return 0;
    }
    FUZZ_CHECK(shape.valid);
    FUZZ_CHECK(std::isfinite(value));
    CheckFitted(text, shape, value);
    return 0;
}
