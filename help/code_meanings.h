// The one-line English meaning of each return code. It stands here, beside
// the engine's table of codes and messages, until that table carries the
// meaning itself; the rows keep the table's order so that they can move
// into it as they are.
#pragma once

namespace zerkon::help {

// Ties a return code to one line of English for the help, as plain data the compiler can build.
// Nothing here looks a code up: a reader walks the table below and compares the code field, since
// a row's position is not its code. The text pointer owns nothing. In the table it points at
// string literals, which live as long as the program, so rows may be copied and nothing is to be
// released.
struct CodeMeaning {
    int code;
    const char *english;
};

// Being inline, the table is one object however many sources include this header. Codes ascend
// with gaps (22 is followed by 24), there is no end marker, and success has no row, so a search
// needs an answer for a code it does not find. Rows marked as raised by no operation still explain
// their codes. The text is not pure ASCII: the row for 111 holds a π, so its length in UTF-8 bytes
// exceeds its count of characters.
inline constexpr CodeMeaning kCodeMeanings[] = {
    {10, "the value under a square root (sqrt, sqr) is negative"},
    {11, "error in the formula (raised by no operation)"},
    {12, "the argument of asin lies outside -1 to 1"},
    {13, "the argument of acos lies outside -1 to 1"},
    {14, "the argument of acosec lies strictly between -1 and 1"},
    {15, "the argument of asec lies strictly between -1 and 1"},
    {16, "the argument of atanh is not strictly between -1 and 1"},
    {17, "the argument of acosh is below 1"},
    {18, "the argument of acoth lies within -1 to 1"},
    {19, "the argument of asech is not strictly between 0 and 1"},
    {20, "the argument of acosech is 0"},
    {21, "the argument of tan is out of range (raised by no operation)"},
    {22, "the argument of cot is out of range (raised by no operation)"},
    {24, "the argument of cosec is out of range (raised by no operation)"},
    {25, "the argument of log is 0 or negative"},
    {26, "division by zero (also cot, sec, cosec, coth, cosech where they have no value)"},
    {27, "the argument of exp (or cosh, sinh, sech, coth, cosech) is above 709"},
    {28, "the argument of exp (or cosh, sinh, sech, coth, cosech) is below -708"},
    {30, "more roots exist than the caller's list can hold"},
    {100, "a character or word the formula language does not know (also rnd, fix, sgn)"},
    {101, "the bounds of x are wrong: the lower is not below the upper, or a bound is not usable"},
    {102, "a closing parenthesis without an opening one"},
    {103, "an opening parenthesis that is never closed"},
    {104, "empty parentheses, or a formula of blanks only"},
    {105, "an operator without its left operand, or a sign after ^ with nothing after it"},
    {106, "an operand is missing or malformed (for example a sign after *)"},
    {107, "an equals sign is missing (raised by no operation)"},
    {108, "a comma is missing (raised by no operation)"},
    {109, "no formula was given"},
    {110, "the number of intervals (or the room for roots) is not usable"},
    {111, "the formula is longer than 999 bytes (also after each π has become 3.1416)"},
    {112, "more than 256 pairs of parentheses"},
    {113, "more than 300 computed values in one evaluation"},
    {114, "a number written with more than 43 characters"},
    {120, "the compiler module libMekdal.so cannot be loaded"},
    {121, "the compiler module has no function Compile"},
    {122, "a worker program (or its shared memory) cannot be started"},
    {123, "a worker program ended without answering"},
    {124, "a worker program did not answer in time"},
    {125, "the search was stopped by its host"},
};

}  // namespace zerkon::help
