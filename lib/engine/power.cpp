// The out-of-line parts of squares and cubes (see power.h): pow where the
// exact power lies too near halfway, and each way of finding the exact
// product on its own, for the tests and for the array evaluation's choice.
#include "engine/power.h"

#include <cmath>

namespace ostrel::engine {

namespace power {

double PowOfSquareOrCube(double base, double exponent) { return std::pow(base, exponent); }

}  // namespace power

namespace {

template <class Product>
[[gnu::always_inline]] inline double Compute(double base, double exponent) {
    double value;
    if (power::SquareOrCubeWithoutPow<Product>(base, exponent, &value)) return value;
    return std::pow(base, exponent);
}

}  // namespace

double SquareOrCubeBySplitting(double base, double exponent) {
    return Compute<power::BySplitting>(base, exponent);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]] double SquareOrCubeByFusedMultiplyAdd(double base, double exponent) {
    return Compute<power::ByFusedMultiplyAdd>(base, exponent);
}

bool ProcessorHasFusedMultiplyAdd() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}
#else
// Elsewhere the build's own instruction set decides what __builtin_fma
// costs; splitting is always exact.
double SquareOrCubeByFusedMultiplyAdd(double base, double exponent) {
    return Compute<power::ByFusedMultiplyAdd>(base, exponent);
}

bool ProcessorHasFusedMultiplyAdd() { return false; }
#endif

namespace power {
const bool fusedMultiplyAdd = ProcessorHasFusedMultiplyAdd();
}  // namespace power

}  // namespace ostrel::engine
