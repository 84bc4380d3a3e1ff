// The five operators of the formula language, defined once: which character
// names which operation, and what each operation computes. The text
// evaluator (PerformOperation) and the replay of a compiled formula both
// compute through Operate, so the two cannot drift apart.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/power.h"

namespace ostrel::engine {

enum Operation : uint8_t {
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kPowerOfNegated,  // "^" whose exponent carried a "-" sign: left ^ -right
    kOperationCount,
};

// The operation an operator character names; "-" is also the fallback.
constexpr Operation OperationOf(char op) {
    switch (op) {
        case '^': return kPower;
        case '*': return kMultiply;
        case '/': return kDivide;
        case '+': return kAdd;
        default: return kSubtract;
    }
}

constexpr double kZeroDivisor = 0.000001;  // what a division by zero divides by

inline double Divide(double left, double right) {
    if (right == 0.0) {
        SetReturnCode(kDivisionByZero);
        return left / kZeroDivisor;
    }
    return left / right;
}

template <Operation op>
[[gnu::always_inline]] inline double Operate(double left, double right) {
    static_assert(op < kOperationCount);
    if constexpr (op == kAdd) return left + right;
    if constexpr (op == kSubtract) return left - right;
    if constexpr (op == kMultiply) return left * right;
    if constexpr (op == kDivide) return Divide(left, right);
    if constexpr (op == kPower) return Power(left, right);
    if constexpr (op == kPowerOfNegated) return Power(left, -right);
}

inline double Operate(Operation op, double left, double right) {
    switch (op) {
        case kAdd: return Operate<kAdd>(left, right);
        case kSubtract: return Operate<kSubtract>(left, right);
        case kMultiply: return Operate<kMultiply>(left, right);
        case kDivide: return Operate<kDivide>(left, right);
        case kPower: return Operate<kPower>(left, right);
        case kPowerOfNegated: return Operate<kPowerOfNegated>(left, right);
        case kOperationCount: break;
    }
    return 0.0;
}

}  // namespace ostrel::engine
