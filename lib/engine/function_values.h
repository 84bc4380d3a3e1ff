// The values of the functions of the formula language, with their guards.
// Inline, because both the textual evaluation (ApplyFunction) and the replay
// of its record (ReplayAndDeliver) compute them, and the replay runs at every
// point of a root search. A guard that fires gives the function's fixed
// fallback and raises its warning into the code it is handed: the engine's
// returnCode, or the code of an evaluation on a compiled formula's own
// slots, which may run on any thread.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/function_table.h"

namespace ostrel::engine {

// Guards, each acting on v. A guard that fires writes its warning into
// code: the engine's returnCode, or the code of an evaluation that runs on
// its own state.

inline double ClampExpArgument(double v, int16_t &code) {  // 27 above 709, 28 below -708
    if (v > 709.0) {
        code = kExpTooLarge;
        v = 709.0;
    }
    if (v < -708.0) {
        code = kExpTooSmall;
        v = -708.0;
    }
    return v;
}

inline double ClampExpArgument(double v) { return ClampExpArgument(v, engineState.returnCode); }

inline double ClampToUnit(double v) {
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    return v;
}

inline double UnitBySign(double v) { return v < 0.0 ? -1.0 : 1.0; }

inline double TruncateToInt32(double v) {
    // Converting a double outside the range of int32_t is undefined in C++;
    // such values, and NaN, give INT32_MIN as the processor's truncating
    // conversion does.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<double>(static_cast<int32_t>(v));
    return static_cast<double>(INT32_MIN);
}

// 1 / f, or the fallback 0 with warning 26 when f is 0.
inline double Reciprocal(double f, int16_t &code) {
    if (f == 0.0) {
        code = kDivisionByZero;
        return 0.0;
    }
    return 1.0 / f;
}

// The value of function code (one of the codes of kFunctions) at v, with its
// guard; a guard that fires raises its warning. The switch has a case for
// every function of the table but the last, which is its default.
// Always inlined: the replay computes it at every function step. The
// warning goes to warning.
static_assert(functions::kFunctions[functions::kFunctionCount - 1].code == functions::kAcosech,
              "the switch's default is the table's last function");
[[gnu::always_inline]] inline double FunctionValue(int16_t code, double v, int16_t &warning) {
    using namespace functions;
    const double pi = engineState.pi;
    switch (code) {
        case kAbs: return std::fabs(v);
        case kExp: return std::exp(ClampExpArgument(v, warning));
        case kLog:
            if (v <= 0.0) { warning = kLogRange; return v; }
            return std::log(v);
        case kSqr:
        case kSqrt:
            if (v < 0.0) { warning = kNegativeRoot; return 0.0; }
            return std::sqrt(v);
        case kInt: return TruncateToInt32(v);
        case kTan: return std::tan(v);
        case kCos: return std::cos(v);
        case kSin: return std::sin(v);
        case kCot: return Reciprocal(std::tan(v), warning);
        case kSec: return Reciprocal(std::cos(v), warning);
        case kAtan: return std::atan(v);
        case kAcos:
            if (std::fabs(v) > 1.0) { warning = kAcosRange; return ClampToUnit(v); }
            return std::acos(v);
        case kAsin:
            if (std::fabs(v) > 1.0) { warning = kAsinRange; return ClampToUnit(v); }
            return std::asin(v);
        case kAcot: return pi / 2.0 - std::atan(v);
        case kAsec:
            if (std::fabs(v) < 1.0) { warning = kAsecRange; return UnitBySign(v); }
            return std::acos(1.0 / v);
        case kCosec: return Reciprocal(std::sin(v), warning);
        case kAcosec:
            if (std::fabs(v) < 1.0) { warning = kAcosecRange; return UnitBySign(v); }
            return std::asin(1.0 / v);
        case kTanh: return std::tanh(v);
        case kCosh: return std::cosh(ClampExpArgument(v, warning));
        case kSinh: return std::sinh(ClampExpArgument(v, warning));
        case kCoth: return Reciprocal(std::tanh(ClampExpArgument(v, warning)), warning);
        case kSech: return 1.0 / std::cosh(ClampExpArgument(v, warning));
        case kAtanh:
            if (std::fabs(v) >= 1.0) { warning = kAtanhRange; return ClampToUnit(v); }
            return std::log((1.0 + v) / (1.0 - v)) / 2.0;
        case kAcosh:
            if (v < 1.0) { warning = kAcoshRange; return UnitBySign(v); }
            return std::log(v + std::sqrt(v * v - 1.0));
        case kAsinh: return std::log(v + std::sqrt(v * v + 1.0));
        case kAcoth:
            if (std::fabs(v) <= 1.0) { warning = kAcothRange; return UnitBySign(v); }
            return std::log((v + 1.0) / (v - 1.0)) / 2.0;
        case kAsech:
            if (v <= 0.0 || v >= 1.0) { warning = kAsechRange; return 0.0; }
            return std::log(1.0 / v + std::sqrt(1.0 / (v * v) - 1.0));
        case kCosech: return Reciprocal(std::sinh(ClampExpArgument(v, warning)), warning);
        default: {  // kAcosech
            if (v == 0.0) { warning = kAcosechRange; return v; }
            double w = 1.0 / v + std::sqrt(1.0 / (v * v) + 1.0);
            if (w <= 0.0) { warning = kAcosechRange; return v; }
            return std::log(w);
        }
    }
}

// The same, raising the warning into the engine's returnCode.
[[gnu::always_inline]] inline double FunctionValue(int16_t code, double v) {
    return FunctionValue(code, v, engineState.returnCode);
}

}  // namespace ostrel::engine
