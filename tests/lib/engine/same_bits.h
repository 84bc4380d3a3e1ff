// Comparing doubles to the bit, as the differential tests do.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrel::test {

inline uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The same double to the bit; any NaN equals any NaN. Which operand's NaN
// an operation passes on (and so its sign) is the compiler's choice in
// either path, and no result that is a number depends on it.
inline bool SameValue(double a, double b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); }

}  // namespace ostrel::test
