// The numeric value of a bound field's text: what the windowed solver
// makes of whatever the user types into the fields of the bounds of x.
#pragma once

#include <string_view>

namespace zerkon::window {

// Reads a number from the start of `text` (code page 932 bytes):
//   - leading blanks and tabs are skipped;
//   - "&H" / "&O" (either letter case) start a hexadecimal / octal whole
//     number, read as an unsigned magnitude: "&H10" is 16, "&O17" is 15;
//   - otherwise an optional sign, digits with an optional decimal point,
//     and an optional exponent "E" or "D" with its own sign and digits;
//   - the number ends at the first blank or character that cannot
//     continue it ("12abc" is 12, "1 2" is 1, "1e" is 1).
// A text that holds no number there (empty, "abc", "-", ".", "&", "&X1")
// gives 0. A number beyond the range of a double gives the largest finite
// double with its sign; one too small to represent gives 0. Never fails.
double BoundValue(std::string_view text);

}  // namespace zerkon::window
