// The console number notation (general notation, six significant digits,
// an exponent of at least three digits) for any double: the eight bytes of
// the input as its bits, and the input read as decimal text. The notation
// must fit its buffer exactly, end with its terminator, read back within
// half a unit of its sixth digit, and give "inf", "-inf", "nan" or "-nan"
// for the values that are not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "numberformat.h"

namespace {

using namespace zerkon::fuzz;
using zerkon::format::kStreamNumberMax;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [-]digits[.digits][e(+|-)ddd...]: the shape of a finite number's notation,
// with no trailing zero after the point and no bare point.
bool HasNotationShape(std::string_view text) {
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') ++pos;
    const size_t integerStart = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    if (pos == integerStart) return false;
    if (pos < text.size() && text[pos] == '.') {
        const size_t decimalsStart = ++pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        if (pos == decimalsStart || text[pos - 1] == '0') return false;
    }
    if (pos == text.size()) return true;
    if (text[pos] != 'e') return false;
    ++pos;
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return false;
    const size_t exponentStart = ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos == text.size() && pos - exponentStart >= 3;
}

size_t SignificantDigits(std::string_view text) {
    size_t digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e') break;
        if (!IsDigit(c)) continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

void CheckNotation(double value) {
    // Exactly the documented size, so that a byte written past it is an
    // overrun the sanitizer reports.
    auto out = std::make_unique<char[]>(kStreamNumberMax);
    const int length = zerkon::format::StreamNumber(value, out.get());
    FUZZ_CHECK(length > 0 && length < kStreamNumberMax);
    FUZZ_CHECK(std::strlen(out.get()) == static_cast<size_t>(length));
    const std::string text(out.get(), static_cast<size_t>(length));
    FUZZ_CHECK(zerkon::format::StreamNumber(value) == text);

    if (std::isnan(value)) {
        FUZZ_CHECK(text == (std::signbit(value) ? "-nan" : "nan"));
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text == (value < 0 ? "-inf" : "inf"));
        return;
    }
    FUZZ_CHECK(HasNotationShape(text));
    FUZZ_CHECK(SignificantDigits(text) <= 6);
    FUZZ_CHECK((text[0] == '-') == std::signbit(value));
    const double back = std::strtod(text.c_str(), nullptr);
    // Six significant digits: within half a unit of the sixth, relative to
    // the value, plus the spacing of the smallest subnormals.
    FUZZ_CHECK(std::fabs(back - value) <= 5.000001e-6 * std::fabs(value) + 5e-324);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size >= sizeof(double)) {
        double bits;
        std::memcpy(&bits, data, sizeof bits);
        CheckNotation(bits);
    }
    const std::string text(reinterpret_cast<const char *>(data), size);
    CheckNotation(std::strtod(text.c_str(), nullptr));
    return 0;
}
