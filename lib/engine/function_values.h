// The values of the functions of the formula language, with their guards.
// Inline, because both the textual evaluation (ApplyFunction) and the replay
// of its record (ReplayAndDeliver) compute them, and the replay runs at every
// point of a root search. A guard that fires raises its warning through
// SetReturnCode and gives the function's fixed fallback.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "engine/function_table.h"

namespace ostrel::engine {

// Guards, each acting on v.

inline double ClampExpArgument(double v) {  // 27 above 709, 28 below -708
    if (v > 709.0) {
        SetReturnCode(kExpTooLarge);
        v = 709.0;
    }
    if (v < -708.0) {
        SetReturnCode(kExpTooSmall);
        v = -708.0;
    }
    return v;
}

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

inline void Warn(int16_t code) { SetReturnCode(code); }

// 1 / f, or the fallback 0 with warning 26 when f is 0.
inline double Reciprocal(double f) {
    if (f == 0.0) {
        Warn(kDivisionByZero);
        return 0.0;
    }
    return 1.0 / f;
}

// The value of function code (one of the codes of kFunctions) at v, with its
// guard; a guard that fires raises its warning. The switch has a case for
// every function of the table but the last, which is its default.
// Always inlined: the replay computes it at every function step.
static_assert(functions::kFunctions[functions::kFunctionCount - 1].code == functions::kAcosech,
              "the switch's default is the table's last function");
[[gnu::always_inline]] inline double FunctionValue(int16_t code, double v) {
    using namespace functions;
    const double pi = engineState.pi;
    switch (code) {
        case kAbs: return std::fabs(v);
        case kExp: return std::exp(ClampExpArgument(v));
        case kLog:
            if (v <= 0.0) { Warn(kLogRange); return v; }
            return std::log(v);
        case kSqr:
        case kSqrt:
            if (v < 0.0) { Warn(kNegativeRoot); return 0.0; }
            return std::sqrt(v);
        case kInt: return TruncateToInt32(v);
        case kTan: return std::tan(v);
        case kCos: return std::cos(v);
        case kSin: return std::sin(v);
        case kCot: return Reciprocal(std::tan(v));
        case kSec: return Reciprocal(std::cos(v));
        case kAtan: return std::atan(v);
        case kAcos:
            if (std::fabs(v) > 1.0) { Warn(kAcosRange); return ClampToUnit(v); }
            return std::acos(v);
        case kAsin:
            if (std::fabs(v) > 1.0) { Warn(kAsinRange); return ClampToUnit(v); }
            return std::asin(v);
        case kAcot: return pi / 2.0 - std::atan(v);
        case kAsec:
            if (std::fabs(v) < 1.0) { Warn(kAsecRange); return UnitBySign(v); }
            return std::acos(1.0 / v);
        case kCosec: return Reciprocal(std::sin(v));
        case kAcosec:
            if (std::fabs(v) < 1.0) { Warn(kAcosecRange); return UnitBySign(v); }
            return std::asin(1.0 / v);
        case kTanh: return std::tanh(v);
        case kCosh: return std::cosh(ClampExpArgument(v));
        case kSinh: return std::sinh(ClampExpArgument(v));
        case kCoth: return Reciprocal(std::tanh(ClampExpArgument(v)));
        case kSech: return 1.0 / std::cosh(ClampExpArgument(v));
        case kAtanh:
            if (std::fabs(v) >= 1.0) { Warn(kAtanhRange); return ClampToUnit(v); }
            return std::log((1.0 + v) / (1.0 - v)) / 2.0;
        case kAcosh:
            if (v < 1.0) { Warn(kAcoshRange); return UnitBySign(v); }
            return std::log(v + std::sqrt(v * v - 1.0));
        case kAsinh: return std::log(v + std::sqrt(v * v + 1.0));
        case kAcoth:
            if (std::fabs(v) <= 1.0) { Warn(kAcothRange); return UnitBySign(v); }
            return std::log((v + 1.0) / (v - 1.0)) / 2.0;
        case kAsech:
            if (v <= 0.0 || v >= 1.0) { Warn(kAsechRange); return 0.0; }
            return std::log(1.0 / v + std::sqrt(1.0 / (v * v) - 1.0));
        case kCosech: return Reciprocal(std::sinh(ClampExpArgument(v)));
        default: {  // kAcosech
            if (v == 0.0) { Warn(kAcosechRange); return v; }
            double w = 1.0 / v + std::sqrt(1.0 / (v * v) + 1.0);
            if (w <= 0.0) { Warn(kAcosechRange); return v; }
            return std::log(w);
        }
    }
}

}  // namespace ostrel::engine
