/*
 * Formats a double with "%g" and widens a short exponent to three digits; the std::string overload
 * wraps the buffer one.
 */
#include "numberformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zerkon::format {

int StreamNumber(double value, char *out) {
    char buffer[kStreamNumberMax];
    int n = std::snprintf(buffer, sizeof buffer, "%g", value);
    char *e = std::strchr(buffer, 'e');
    // Without an exponent the text is already final; the + 1 also copies the terminating zero.
    if (e == nullptr || !std::isfinite(value)) {
        std::memcpy(out, buffer, static_cast<size_t>(n) + 1);
        return n;
    }
    // "%g" writes at least two exponent digits; the notation wants three.
    const char *digits = e + 2;  // after the sign
    int digitCount = static_cast<int>(std::strlen(digits));
    int head = static_cast<int>(digits - buffer);
    std::memcpy(out, buffer, static_cast<size_t>(head));
    int pos = head;
    // For 1e-06, head is 3 and digitCount 2, so one zero goes in, giving "1e-006" and length 6;
    // 1e+100 gets none.
    for (int pad = digitCount; pad < 3; ++pad) out[pos++] = '0';
    std::memcpy(out + pos, digits, static_cast<size_t>(digitCount) + 1);
    return pos + digitCount;
}

std::string StreamNumber(double value) {
    char buffer[kStreamNumberMax];
    int n = StreamNumber(value, buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace zerkon::format
