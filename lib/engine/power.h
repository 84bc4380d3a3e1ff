// "^" of the formula language: the C library's pow, with a negative base
// and a fractional exponent giving the power of the base's magnitude.
//
// Squares and cubes are what formulas raise to most, and a call of pow
// costs a cached evaluation more than the rest of a short formula. They are
// computed here, inline, as exact products: a rounded double plus the part
// that rounding left off. That gives the correctly rounded power and how far
// the exact power lies from halfway between two doubles. glibc's pow is not
// always correctly rounded, but its authors bound its error by the error of
// its exponential (0.511 units in the last place) plus that of its
// logarithm (a relative 1.5 * 2^-68), scaled by |exponent * log(base)|.
// For exponents 2 and 3 and the bases below that is less than 0.5206 units,
// so pow returns the correctly rounded power whenever the exact power lies
// more than 0.0206 units from halfway; only closer than that, at a power of
// two (where the neighbour below is nearer) and outside the magnitudes where
// the products are exact, is pow itself called (about 4 in 100 bases).
// tests/lib/engine/power_test.cpp holds every way to pow bit for bit over
// millions of bases, halfway cases and the band just outside the margin
// included.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrel::engine {

namespace power {

// Bases whose squares and cubes, and the parts of their products, are
// normal doubles far from overflow.
constexpr double kSmallestBase = 0x1p-100;
constexpr double kLargestBase = 0x1p100;

// pow's error bound for these bases and exponents, in units in the last
// place: the exponential's part plus the logarithm's relative error times
// the largest |exponent * log(base)| (3 * 100 * log 2), times 2^53.
constexpr double kExpError = 0.511;
constexpr double kLogRelativeError = 1.5 * 0x1p-68;
constexpr double kLargestLogMagnitude = 3.0 * 100.0 * 0.6931471805599453;
constexpr double kPowError = kExpError + kLargestLogMagnitude * kLogRelativeError * 0x1p53;
// The exact power lies within (1 - kPowError) units of the double it rounds
// to, so no double but that one is within kPowError of it: pow gives it.
// In units of 2^-52, that is for a double of [1, 2).
constexpr double kClearance = (1.0 - kPowError) * 0x1p-52;
static_assert(kPowError > 0.52 && kPowError < 0.521, "the bound of pow over these bases");

constexpr uint64_t kFractionMask = 0x000fffffffffffffULL;
constexpr uint64_t kExponentMask = 0x7ff0000000000000ULL;

inline uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline double DoubleOf(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The exact product a*b is p + Error(a, b, p) when p is a*b rounded: by
// splitting the operands into halves of 26 and 27 bits (exact on every
// processor), or by the fused multiply-add (exact where the processor has
// one). Both give the same error, so the choice never changes a value.
struct BySplitting {
    [[gnu::always_inline]] static double Error(double a, double b, double p) {
        constexpr double kSplitter = 134217729.0;  // 2^27 + 1
        const double ca = kSplitter * a;
        const double aHigh = ca - (ca - a);
        const double aLow = a - aHigh;
        const double cb = kSplitter * b;
        const double bHigh = cb - (cb - b);
        const double bLow = b - bHigh;
        return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
    }
};

struct ByFusedMultiplyAdd {
    [[gnu::always_inline]] static double Error(double a, double b, double p) { return __builtin_fma(a, b, -p); }
};

// rounded is the exact power less residual. True when that makes rounded
// the correctly rounded power and pow's value.
[[gnu::always_inline]] inline bool ClearOfHalfway(double rounded, double residual) {
    const uint64_t bits = BitsOf(rounded);
    const double binade = DoubleOf(bits & kExponentMask);  // 2^e for rounded in [2^e, 2^(e+1))
    return (bits & kFractionMask) != 0 && std::fabs(residual) < binade * kClearance;
}

// base^exponent (exponent 2 or 3) into *value when it is pow's value
// without calling pow; false when pow has to be called.
template <class Product>
[[gnu::always_inline]] inline bool SquareOrCubeWithoutPow(double base, double exponent, double *value) {
    const double magnitude = std::fabs(base);
    if (!(magnitude >= kSmallestBase && magnitude <= kLargestBase)) return false;
    const double square = base * base;
    const double squareError = Product::Error(base, base, square);
    if (exponent == 2.0) {
        *value = square;
        return ClearOfHalfway(square, squareError);
    }
    // base^3 = cube + cubeError + squareError * base exactly; the tail
    // carries it to within 2^-104 of the power.
    const double cube = square * base;
    const double cubeError = Product::Error(square, base, cube);
    const double tail = cubeError + squareError * base;
    const double rounded = cube + tail;
    const double residual = tail - (rounded - cube);  // exact: |tail| is below ulp(cube)
    *value = rounded;
    return ClearOfHalfway(rounded, residual);
}

// pow for the bases near halfway, out of line: the common case stays small.
[[gnu::noinline]] double PowOfSquareOrCube(double base, double exponent);

}  // namespace power

// The two ways SquareOrCube can compute, out of line, for the tests and for
// processors with the fused multiply-add: the exact product by splitting the
// operands, and by the processor's fused multiply-add (call it only where
// the processor has one).
double SquareOrCubeBySplitting(double base, double exponent);
double SquareOrCubeByFusedMultiplyAdd(double base, double exponent);
bool ProcessorHasFusedMultiplyAdd();

namespace power {
// Whether this processor has the fused multiply-add, found once at start.
extern const bool fusedMultiplyAdd;
}  // namespace power

// base^exponent for an exponent of exactly 2 or 3: bit for bit the value of
// std::pow(base, exponent). A build for processors with the fused
// multiply-add computes it inline with it; a build for any processor calls
// the routine that uses it where the processor has one (its products are a
// few operations, where splitting takes a chain of many), else computes it
// inline by splitting.
[[gnu::always_inline]] inline double SquareOrCube(double base, double exponent) {
#if defined(__FMA__)
    using Product = power::ByFusedMultiplyAdd;
#else
    using Product = power::BySplitting;
    if (power::fusedMultiplyAdd) return SquareOrCubeByFusedMultiplyAdd(base, exponent);
#endif
    double value;
    if (power::SquareOrCubeWithoutPow<Product>(base, exponent, &value)) return value;
    return power::PowOfSquareOrCube(base, exponent);
}

// "^": a negative base with a fractional exponent gives the power of its
// magnitude: (-8)^(1/3) is 2.
[[gnu::always_inline]] inline double Power(double left, double right) {
    if (right == 2.0 || right == 3.0) return SquareOrCube(left, right);
    if ((left < 0.0 || std::isnan(left)) && std::fabs(right) < 1.0) {
        return std::pow(left * left, right / 2.0);
    }
    return std::pow(left, right);
}

}  // namespace ostrel::engine
