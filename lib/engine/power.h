// "^" of the formula language: the C library's pow, with a negative base
// and a fractional exponent giving the power of the base's magnitude.
//
// Squares and cubes are what formulas raise to most, and pow spends most of
// a cached evaluation's time on them; SquareOrCube gives the same double as
// pow without calling it in almost every case (see power.cpp).
#pragma once

#include <cmath>

namespace ostrel::engine {

// base^exponent for an exponent of exactly 2 or 3: bit for bit the value of
// std::pow(base, exponent).
double SquareOrCube(double base, double exponent);

// The two ways SquareOrCube can compute, for the tests: the exact product
// by splitting the operands, and by the processor's fused multiply-add
// (call it only where the processor has one).
double SquareOrCubeBySplitting(double base, double exponent);
double SquareOrCubeByFusedMultiplyAdd(double base, double exponent);
bool ProcessorHasFusedMultiplyAdd();

// "^": a negative base with a fractional exponent gives the power of its
// magnitude: (-8)^(1/3) is 2.
inline double Power(double left, double right) {
    if (right == 2.0 || right == 3.0) return SquareOrCube(left, right);
    if ((left < 0.0 || std::isnan(left)) && std::fabs(right) < 1.0) {
        return std::pow(left * left, right / 2.0);
    }
    return std::pow(left, right);
}

}  // namespace ostrel::engine
