// Squares and cubes with pow's value, without pow in almost every case.
//
// The product x*x (and x*x*x) is computed exactly as a rounded double plus
// the part that rounding left off. That tells both the correctly rounded
// power and how far the exact power lies from halfway between two doubles.
// The C library's pow is not always correctly rounded, but its error stays
// below 0.521 units in the last place here: its authors bound the part of
// its exponential by 0.511 units, and its logarithm's part, which grows
// with |exponent * log(base)|, is below 0.01 for exponents 2 and 3 and the
// magnitudes below. So whenever the exact power is more than 1/32 unit from
// halfway, pow gives the correctly rounded power, and so does this; closer
// than that, at a power of two (where the neighbour below is nearer) and
// outside the magnitudes where the products are exact, pow itself is
// called. tests/lib/engine/power_test.cpp compares both ways with pow bit for
// bit over millions of bases, halfway cases included (pow was seen to round
// the wrong way only within 1/64 unit of halfway).
//
// The exact product is found with the processor's fused multiply-add where
// it has one, else by splitting the operands into halves; both give the
// same exact error, so the choice never changes a value.
#include "engine/power.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrel::engine {

namespace {

// Bases whose squares and cubes, and the parts of their products, are
// normal doubles far from overflow.
constexpr double kSmallestBase = 0x1p-100;
constexpr double kLargestBase = 0x1p100;

constexpr uint64_t kFractionMask = 0x000fffffffffffffULL;
constexpr uint64_t kExponentMask = 0x7ff0000000000000ULL;
// Half a unit in the last place less 1/32 of one, for a double of [1, 2).
constexpr double kClearance = 0x1.ep-54;

uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double DoubleOf(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The exact product a*b is p + Error(a, b, p) when p is a*b rounded.
struct BySplitting {
    static double Error(double a, double b, double p) {
        constexpr double kSplitter = 134217729.0;  // 2^27 + 1: halves of 26 and 27 bits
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
    static double Error(double a, double b, double p) { return __builtin_fma(a, b, -p); }
};

// rounded is the exact power less residual. True when that makes rounded
// the correctly rounded power and leaves the exact power more than 1/32 unit
// in the last place from halfway to a neighbour of rounded.
bool ClearOfHalfway(double rounded, double residual) {
    const uint64_t bits = BitsOf(rounded);
    if ((bits & kFractionMask) == 0) return false;
    const double binade = DoubleOf(bits & kExponentMask);  // 2^e for rounded in [2^e, 2^(e+1))
    return std::fabs(residual) <= binade * kClearance;
}

template <class Product>
[[gnu::always_inline]] inline double Compute(double base, double exponent) {
    const double magnitude = std::fabs(base);
    if (magnitude >= kSmallestBase && magnitude <= kLargestBase) {
        const double square = base * base;
        const double squareError = Product::Error(base, base, square);
        if (exponent == 2.0) {
            if (ClearOfHalfway(square, squareError)) return square;
        } else {
            // base^3 = cube + cubeError + squareError * base exactly; the
            // tail carries it to within 2^-104 of the power.
            const double cube = square * base;
            const double cubeError = Product::Error(square, base, cube);
            const double tail = cubeError + squareError * base;
            const double rounded = cube + tail;
            const double residual = tail - (rounded - cube);  // exact: |tail| is below ulp(cube)
            if (ClearOfHalfway(rounded, residual)) return rounded;
        }
    }
    return std::pow(base, exponent);
}

using SquareOrCubeFunction = double (*)(double, double);

double ChooseAndCompute(double base, double exponent);

// Starts at the function that chooses, which needs no initialisation order.
std::atomic<SquareOrCubeFunction> chosenWay{ChooseAndCompute};

double ChooseAndCompute(double base, double exponent) {
    const SquareOrCubeFunction way =
        ProcessorHasFusedMultiplyAdd() ? SquareOrCubeByFusedMultiplyAdd : SquareOrCubeBySplitting;
    chosenWay.store(way, std::memory_order_relaxed);
    return way(base, exponent);
}

}  // namespace

double SquareOrCubeBySplitting(double base, double exponent) {
    return Compute<BySplitting>(base, exponent);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double SquareOrCubeByFusedMultiplyAdd(double base, double exponent) {
    return Compute<ByFusedMultiplyAdd>(base, exponent);
}

bool ProcessorHasFusedMultiplyAdd() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}
#else
// Elsewhere the build's own instruction set decides what __builtin_fma
// costs; splitting is always exact.
double SquareOrCubeByFusedMultiplyAdd(double base, double exponent) {
    return Compute<ByFusedMultiplyAdd>(base, exponent);
}

bool ProcessorHasFusedMultiplyAdd() { return false; }
#endif

double SquareOrCube(double base, double exponent) {
    return chosenWay.load(std::memory_order_relaxed)(base, exponent);
}

}  // namespace ostrel::engine
