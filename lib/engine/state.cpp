// The engine's process-wide record and the one function that sets its code.
#include "engine/engine.h"

namespace ostrel::engine {

EngineState engineState = {
    .formula = "y-sin(x+1)-x/2",
    .x = 1.0,
    .y = 2.0,
    .z = 3.0,
    .result = 0.0,
    .returnCode = 0,
    .showWarnings = 0,
    .previousFormula = "",
    .pi = 3.14159,
    // Every word stands before the shorter words it contains, so that the
    // vocabulary check consumes "cosech" whole before "sech" or "cos" could
    // claim part of it.
    .vocabulary = {"acosech", "cosech", "acosec", "cosec", "atanh", "acosh", "asinh", "acoth",
                   "asech", "cint", "atan", "acos", "asin", "acot", "asec", "tanh",
                   "cosh", "sinh", "coth", "sech", "tan", "cos", "sin", "cot",
                   "sec", "abs", "exp", "log", "rnd", "sqrt", "sqr", "int",
                   "fix", "sgn", "(", ")", "*", "+", ",", "-",
                   "/", "^", "x", "y", "t", "r", "s", "=",
                   "0", "1", "2", "3", "4", "5", "6", "7",
                   "8", "9", ".", "z"},
    .workText = {},
    .checkText = {},
    .length = 0,
    .pairs = {},
    .pairCount = 0,
    .maxLevel = 0,
    .values = {},
    .valueCount = 0,
    .numberText = {},
    .functionCode = 0,
    .operationDone = false,
    .leftValue = 0.0,
    .leftStart = 0,
    .rightValue = 0.0,
    .rightEnd = 0,
    .exponentSign = 0,
};

}  // namespace ostrel::engine
