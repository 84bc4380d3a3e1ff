// The number notation of the console texts: a double in general notation
// with at most six significant digits, trailing zeros and a bare point
// dropped, and an exponent of at least three digits (1e-006, 2e+006).
#pragma once

#include <string>

namespace zerkon::format {

// Longest text StreamNumber can give ("-1.23457e+308"), with room to spare.
constexpr int kStreamNumberMax = 32;

// Writes the notation of value into out (at least kStreamNumberMax bytes,
// zero-terminated) and returns its length. Infinities and NaN give "inf",
// "-inf" and "nan" ("-nan" for a negative NaN).
int StreamNumber(double value, char *out);

std::string StreamNumber(double value);

}  // namespace zerkon::format
