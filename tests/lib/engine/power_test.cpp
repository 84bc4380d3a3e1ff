// Squares and cubes computed without pow must be pow's value bit for bit:
// over special bases, over millions of bases of every magnitude the fast
// way covers and beyond, over bases whose exact power lies on or near
// halfway between two doubles (where rounding could go either way), and
// over bases whose powers lie just outside the margin around halfway within
// which pow is still called, where pow's error bound is tightest. Every way
// of finding the exact product is held to it (the inline one the build
// chose, splitting, the fused multiply-add), and so is "^" through the
// engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/power.h"
#include "ostrel.h"

namespace ostrel::test {
namespace {

using engine::Power;
using engine::ProcessorHasFusedMultiplyAdd;
using engine::SquareOrCube;
using engine::SquareOrCubeByFusedMultiplyAdd;
using engine::SquareOrCubeBySplitting;

// Exponents the compiler cannot see, so that pow is called and not turned
// into multiplications.
volatile double keptTwo = 2.0;
volatile double keptThree = 3.0;

uint64_t BitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool SameDouble(double a, double b) {
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

using Way = double (*)(double, double);

struct NamedWay {
    const char *name;
    Way way;
};

// The ways this processor can run.
std::vector<NamedWay> Ways() {
    std::vector<NamedWay> ways = {{"chosen", SquareOrCube}, {"splitting", SquareOrCubeBySplitting}};
    if (ProcessorHasFusedMultiplyAdd()) ways.push_back({"fused", SquareOrCubeByFusedMultiplyAdd});
    return ways;
}

// Counts the bases whose square or cube differs from pow's, reporting the
// first few.
int CountDifferences(const std::vector<double> &bases) {
    const double exponents[] = {keptTwo, keptThree};
    int differences = 0;
    for (const NamedWay &w : Ways()) {
        for (double exponent : exponents) {
            for (double base : bases) {
                const double expected = std::pow(base, exponent);
                const double got = w.way(base, exponent);
                if (SameDouble(got, expected)) continue;
                if (++differences <= 5) {
                    ADD_FAILURE() << w.name << ": " << std::hexfloat << base << " ^ " << exponent
                                  << " gives " << got << ", pow " << expected;
                }
            }
        }
    }
    return differences;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SquareOrCube, SpecialBasesGivePowsValue) {
    const std::vector<double> bases = {
        0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 3.0, 10.0, -10.0, 0.1, -0.1,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), kInf, -kInf, kNaN, -kNaN,
        0x1p-100, -0x1p-100, 0x1.fffffffffffffp-101, 0x1p100, -0x1p100, 0x1.0000000000001p100,
        0x1p-341, 0x1p-342, 0x1p341, 0x1p342, 0x1p511, 0x1p512, 1e-160, 1e160, 5.6e102,
        1.0000000000000002, 0.9999999999999999, 1.4142135623730951, 1.2599210498948732,
    };
    EXPECT_EQ(CountDifferences(bases), 0);
}

TEST(SquareOrCube, RandomBasesOfEveryMagnitudeGivePowsValue) {
    std::mt19937_64 generator(20261216);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-130, 130);
    std::vector<double> bases;
    for (int i = 0; i < 1'000'000; ++i) bases.push_back(std::ldexp(mantissa(generator), exponent(generator)));
    // The points a root search over [-10, 10] visits in steps of 0.01.
    for (int k = 0; k <= 2000; ++k) bases.push_back(-10.0 + 0.01 * k);
    EXPECT_EQ(CountDifferences(bases), 0);
}

// m * 2^e with m of 27 bits just under 2^27 has a square of 54 bits: the
// exact square lies exactly halfway between two doubles for odd m. Cubes
// of 18-bit m are halfway or close to it in the same way. Their
// neighbours lie just off halfway.
TEST(SquareOrCube, BasesWithPowersOnOrNearHalfwayGivePowsValue) {
    std::vector<double> bases;
    for (uint64_t m = (1ULL << 27) - 20000; m < (1ULL << 27); ++m) {
        for (int e : {-26, -40, 3}) bases.push_back(std::ldexp(static_cast<double>(m), e));
    }
    for (uint64_t m = (1ULL << 17); m < (1ULL << 17) + 40000; ++m) {
        for (int e : {-17, -30, 5}) {
            bases.push_back(std::ldexp(static_cast<double>(m), e));
            bases.push_back(-std::ldexp(static_cast<double>(m), e));
        }
    }
    EXPECT_EQ(CountDifferences(bases), 0);
}

// The exact power's distance from the double it rounds to, in units in the
// last place of that double, and whether that double is pow's value without
// a call of pow.
struct Distance {
    double units;
    bool withoutPow;
};

Distance DistanceOfPower(double base, double exponent) {
    double value = 0.0;
    const bool withoutPow = engine::power::SquareOrCubeWithoutPow<engine::power::BySplitting>(base, exponent, &value);
    const double square = base * base;
    const double squareError = engine::power::BySplitting::Error(base, base, square);
    double residual = squareError;
    if (exponent == 3.0) {
        const double cube = square * base;
        const double tail = engine::power::BySplitting::Error(square, base, cube) + squareError * base;
        residual = tail - ((cube + tail) - cube);
    }
    int binade = 0;
    std::frexp(value, &binade);
    return {std::fabs(residual) / std::ldexp(1.0, binade - 53), withoutPow};
}

// The margin is as tight as pow's stated bound allows: every base whose
// power lies less than 0.479 units from its double (0.021 from halfway) is
// computed without pow, and pow agrees with it on 100,000 such bases of each
// exponent lying as near halfway as the margin lets them (0.47 to 0.4794
// units from their double), the bases where pow is most likely to round
// the other way if the bound were wrong.
TEST(SquareOrCube, BasesJustOutsideTheMarginGivePowsValue) {
    std::mt19937_64 generator(20261217);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-95, 95);
    for (double power : {2.0, 3.0}) {
        std::vector<double> bases;
        while (bases.size() < 100'000) {
            const double base = std::ldexp(mantissa(generator), exponent(generator));
            const Distance d = DistanceOfPower(base, power);
            if (d.units < 0.479) {
                ASSERT_TRUE(d.withoutPow) << std::hexfloat << base << " ^ " << power;
            }
            if (d.withoutPow && d.units >= 0.47) bases.push_back(generator() % 2 == 0 ? base : -base);
        }
        EXPECT_EQ(CountDifferences(bases), 0) << "exponent " << power;
    }
}

// "^" with exponent 2 or 3 keeps the language's rules for what is not a
// plain base: NaN and a negative base raised to 2 or 3 are pow's values.
TEST(SquareOrCube, PowerOperatorGivesPowsValueForTwoAndThree) {
    for (double base : {-2.5, 2.5, -0.0, kNaN, -kInf, 7.0e-120}) {
        EXPECT_TRUE(SameDouble(Power(base, 2.0), std::pow(base, keptTwo))) << base;
        EXPECT_TRUE(SameDouble(Power(base, 3.0), std::pow(base, keptThree))) << base;
    }
}

// Through the library: "^2" and "^3" at points where the power is halfway
// or pow is not correctly rounded; the first point of each formula is
// evaluated on the text, the others replay its record.
TEST(SquareOrCube, FormulasRaiseToTwoAndThreeAsPowDoes) {
    const double points[] = {std::ldexp(static_cast<double>((1ULL << 27) - 1), -26),
                             std::ldexp(static_cast<double>((1ULL << 17) + 3), -17), -3.3, 0.37,
                             1e-200, 1e200};
    const struct {
        const char *formula;
        volatile double &exponent;
    } powers[] = {{"x^2", keptTwo}, {"x^3", keptThree}};
    for (const auto &power : powers) {
        for (double x : points) {
            double value = 0.0;
            ASSERT_EQ(Num_Form_Calc(power.formula, x, 0, 0, &value), 0);
            EXPECT_TRUE(SameDouble(value, std::pow(x, power.exponent))) << power.formula << " at " << x;
        }
    }
}

}  // namespace
}  // namespace ostrel::test
