// BrentAll against hard cases from published test sets for root finders
// (the Alefeld-Potra-Shi problems and the usual steep, flat, multiple,
// clustered, singular and oscillating functions), each written in the
// formula language with its true roots computed here by other means: closed
// forms, or bisection of the same function written in C++ to adjacent
// doubles. Every row names all the roots it must find; nothing else may
// come back.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "ostrel.h"
#include "roots/allroots/allroots.h"

namespace {

using ostrel::roots::AllRootsOutcome;
using ostrel::roots::AllRootsState;
using ostrel::roots::FindAllRoots;
using ostrel::roots::kAllRootsBudget;
using ostrel::roots::kAllRootsGridIntervals;
using ostrel::roots::kIntervalBudget;

constexpr int kSignChanging = 1;
constexpr int kTouching = 2;

// Tolerances, relative to max(|root|, 1). A simple root is polished to a
// bracket of a few ulps. A root of even multiplicity is the minimum of |f|,
// which rounding lets one place only to about sqrt(eps) (double root) or
// eps^(1/4) (quadruple root, written out as a polynomial). A root of
// multiplicity m written out as a polynomial lies in a band of rounding
// noise about (eps x size of the terms)^(1/m) wide; so does a simple root
// of a written-out polynomial whose slope there is only 1e-6.
constexpr double kSimple = 4.0 * DBL_EPSILON;
constexpr double kDouble = 1e-7;
constexpr double kHigherEven = 1e-5;
constexpr double kExpandedTriple = 1e-4;
constexpr double kExpandedQuadruple = 1e-3;
constexpr double kExpandedFlatSimple = 1e-8;
constexpr double kExpandedQuintuple = 2e-3;

constexpr double kPi = 3.14159265358979323846;

// The state of the searches the tests run themselves, apart from BrentAll's
// own; about 4 MB, so not on the stack.
AllRootsState &TestState() {
    static AllRootsState state;
    return state;
}

struct Expected {
    double x;
    int flag;
    double tolerance;
};

struct HardCase {
    std::string name;
    std::string formula;
    double xlow;
    double xhigh;
    std::vector<Expected> roots;
};

std::ostream &operator<<(std::ostream &out, const HardCase &c) {
    return out << c.formula << " over [" << c.xlow << ", " << c.xhigh << "]";
}

// The root of f between a and b (f(a), f(b) of opposite signs), by plain
// bisection down to adjacent doubles.
double Bisect(const std::function<double(double)> &f, double a, double b) {
    const bool negativeAtA = f(a) < 0.0;
    for (;;) {
        const double m = a + (b - a) / 2.0;
        if (m <= a || m >= b) break;
        const double fm = f(m);
        if (fm == 0.0) return m;
        if ((fm < 0.0) == negativeAtA) {
            a = m;
        } else {
            b = m;
        }
    }
    return std::fabs(f(a)) <= std::fabs(f(b)) ? a : b;
}

std::vector<Expected> Simple(std::initializer_list<double> xs) {
    std::vector<Expected> out;
    for (double x : xs) out.push_back({x, kSignChanging, kSimple});
    return out;
}

// The second problem of Alefeld, Potra and Shi: -2 sum_{i=1..20}
// (2i-5)^2 / (x-i^2)^3, with a pole at every square.
std::string AlefeldPoles() {
    std::string text = "-2*(";
    for (int i = 1; i <= 20; ++i) {
        if (i > 1) text += "+";
        text += std::to_string((2 * i - 5) * (2 * i - 5)) + "/(x-" + std::to_string(i * i) + ")^3";
    }
    return text + ")";
}

double AlefeldPolesAt(double x) {
    double sum = 0.0;
    for (int i = 1; i <= 20; ++i) sum += (2.0 * i - 5) * (2.0 * i - 5) / std::pow(x - i * i, 3.0);
    return -2.0 * sum;
}

std::vector<Expected> SinTenXRoots() {
    std::vector<Expected> out;
    for (int k = -31; k <= 31; ++k) out.push_back({k * kPi / 10.0, kSignChanging, kSimple});
    return out;
}

std::vector<Expected> ChirpRoots() {
    std::vector<Expected> out;
    for (int k = 1; k <= 318; ++k) out.push_back({std::cbrt(k * kPi), kSignChanging, kSimple});
    return out;
}

// x sin(1/x) from just below 1/(last pi) to 1: 1/(k pi) for k = last..1,
// in ascending order.
std::vector<Expected> XSinOneOverXRoots(int last) {
    std::vector<Expected> out;
    for (int k = last; k >= 1; --k) out.push_back({1.0 / (k * kPi), kSignChanging, kSimple});
    return out;
}

std::vector<Expected> SinTwoHundredXRoots() {
    std::vector<Expected> out;
    for (int k = -636; k <= 636; ++k) out.push_back({k * kPi / 200.0, kSignChanging, kSimple});
    return out;
}

std::vector<Expected> ChebyshevRoots(int degree) {
    std::vector<Expected> out;
    for (int k = degree; k >= 1; --k) out.push_back({std::cos((2 * k - 1) * kPi / (2 * degree)), kSignChanging, kSimple});
    return out;
}

std::vector<HardCase> HardCases() {
    const double e5 = std::exp(-5.0);
    return {
        // Simple roots (Alefeld-Potra-Shi and others).
        {"Cubic", "x^3-3*x+1", -10, 10,
         Simple({Bisect([](double x) { return std::pow(x, 3) - 3 * x + 1; }, -2, -1),
                 Bisect([](double x) { return std::pow(x, 3) - 3 * x + 1; }, 0, 1),
                 Bisect([](double x) { return std::pow(x, 3) - 3 * x + 1; }, 1, 2)})},
        {"SinMinusHalfX", "sin(x)-x/2", kPi / 2, kPi,
         Simple({Bisect([](double x) { return std::sin(x) - x / 2; }, kPi / 2, kPi)})},
        {"FourthPowerMinusConstant", "x^4-0.2", 0, 5, Simple({std::pow(0.2, 0.25)})},
        {"ExponentialMix", "2*x*exp(-5)-2*exp(-5*x)+1", 0, 1,
         Simple({Bisect([e5](double x) { return 2 * x * e5 - 2 * std::exp(-5 * x) + 1; }, 0, 1)})},
        {"SquareMinusFifthPower", "x^2-(1-x)^5", 0, 1,
         Simple({Bisect([](double x) { return x * x - std::pow(1 - x, 5); }, 0, 1)})},
        {"DampedPlusPower", "exp(-5*x)*(x-1)+x^5", 0, 1,
         Simple({Bisect([](double x) { return std::exp(-5 * x) * (x - 1) + std::pow(x, 5); }, 0, 1)})},
        {"SquarePlusSine", "x^2+sin(x/10)-0.25", 0, 1,
         Simple({Bisect([](double x) { return x * x + std::sin(x / 10) - 0.25; }, 0, 1)})},
        {"Rational", "(2*x-1)/x", 0.01, 1, Simple({0.5})},
        {"CubeRoot", "x^(1/3)-3^(1/3)", 1, 100, Simple({3.0})},
        {"RootAtZeroOfWideRange", "-40*x*exp(-x)", -9, 31, Simple({0.0})},
        {"WithY", "x-y", -1, 1, Simple({0.25})},
        {"WithZ", "x*x-z", -3, 3, Simple({-std::sqrt(2.0), std::sqrt(2.0)})},

        // Several and many roots: more than the 10 that Brent keeps.
        {"TwelveFactors", "(x-1)*(x-2)*(x-3)*(x-4)*(x-5)*(x-6)*(x-7)*(x-8)*(x-9)*(x-10)*(x-11)*(x-12)",
         0, 13, Simple({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"SinTenX", "sin(10*x)", -10, 10, SinTenXRoots()},

        // Roots closer together than any fixed scan step.
        {"PairOneTenThousandthApart", "(x-1)*(x-1.0001)", -10, 10, Simple({1.0, 1.0001})},
        {"PairOneMillionthApart", "(x-1)*(x-1.000001)", -10, 10, Simple({1.0, 1.000001})},
        {"TripleCluster", "(x-1)*(x-1.001)*(x-1.002)", -10, 10, Simple({1.0, 1.001, 1.002})},

        // Roots of even multiplicity, where f touches zero.
        {"DoubleRoot", "(x-1)^2", -10, 10, {{1.0, kTouching, kDouble}}},
        {"DoubleRootExpanded", "x*x-2*x+1", -10, 10, {{1.0, kTouching, kDouble}}},
        {"CosinePlusOne", "cos(x)+1", -10, 10,
         {{-3 * kPi, kTouching, kDouble},
          {-kPi, kTouching, kDouble},
          {kPi, kTouching, kDouble},
          {3 * kPi, kTouching, kDouble}}},
        {"DoubleBesideSimple", "((x-1)^2)*(x-3)", -10, 10,
         {{1.0, kTouching, kDouble}, {3.0, kSignChanging, kSimple}}},
        {"Corner", "abs(x-1)", -10, 10, {{1.0, kTouching, kDouble}}},
        {"QuadrupleRoot", "(x-1)^4", -10, 10, {{1.0, kTouching, kHigherEven}}},
        {"QuadrupleRootExpanded", "x^4-4*x^3+6*x^2-4*x+1", -10, 10,
         {{1.0, kTouching, kExpandedQuadruple}}},
        {"SixfoldRoot", "(x-1)^6", -10, 10, {{1.0, kTouching, kHigherEven}}},

        // Multiple roots written out as polynomials: around each, the computed
        // value is rounding noise over a band and changes sign (or is 0) again
        // and again. Each band is one root, flagged by the signs beside it.
        {"DoubleRootExpandedAtTwo", "x^2-4*x+4", -10, 10, {{2.0, kTouching, kDouble}}},
        {"DoubleRootExpandedInNoise", "x^2-2.2*x+1.21", -10, 10, {{1.1, kTouching, kDouble}}},
        {"TripleRootExpandedInNoise", "x^3-3.3*x^2+3.63*x-1.331", -10, 10,
         {{1.1, kSignChanging, kExpandedTriple}}},
        {"QuadrupleRootExpandedInNoise", "x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", -10, 10,
         {{1.1, kTouching, kExpandedQuadruple}}},
        {"QuadrupleRootExpandedInNoiseNarrowRange", "x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", 0, 2,
         {{1.1, kTouching, kExpandedQuadruple}}},
        {"QuadrupleRootExpandedLargeTerms", "x^4-12*x^3+54*x^2-108*x+81", -10, 10,
         {{3.0, kTouching, kExpandedQuadruple}}},
        // Two genuine roots 1e-6 apart, written out: |f| between them rises
        // far above the noise, so they stay two.
        {"PairOneMillionthApartExpanded", "x^2-2.200001*x+1.2100011", -10, 10,
         {{1.1, kSignChanging, kExpandedFlatSimple}, {1.100001, kSignChanging, kExpandedFlatSimple}}},

        // Close in absolute terms, far apart in doubles: what doubles tell
        // apart stays apart, however small beside the roots' size. True
        // roots from mpmath at 40 digits, of the doubles the literals
        // become: the factors' own constants; 0.3 -+ 1e-6^2 for the cusp
        // (2e-12 apart, some 36,000 doubles).
        {"PairHalfABillionthApartInABillionth", "(x-1.00000000025)*(x-1.00000000075)", 1, 1.000000001,
         Simple({1.0000000002500000207, 1.0000000007500000621})},
        {"CuspDippingBelowZero", "sqrt(abs(x-0.3))-0.000001", 0, 1,
         Simple({0.2999999999989999889, 0.3000000000009999889})},

        // Roots just beside a pole, where the samples on both sides of the
        // pole have one sign: tan(x) = 1000 some 1e-3 below each pole.
        // True roots atan(1000) + k pi from mpmath at 40 digits.
        {"RootsJustBelowPoles", "tan(x)-1000", 0, 20,
         Simple({1.5697963271282297526, 4.711388980718022991, 7.8529816343078162295, 10.994574287897609468,
                 14.136166941487402706, 17.277759595077195945})},
        // The same 1e-6 below each pole: the samples around the pole still
        // share one sign, and only the turn of f at both ends of the grid
        // interval shows it. True roots atan(1e6) + k pi from mpmath.
        {"RootsAMillionthBelowPoles", "tan(x)-1000000", 0, 20,
         Simple({1.5707953267948966196, 4.712387980384689858, 7.8539806339744830965, 10.995573287564276335,
                 14.137165941154069573, 17.278758594743862812})},
        {"RootAMillionthBesidePole", "1/(x-1)-1000000", 0, 3, Simple({1.000001})},
        // Beside a pole of even order f keeps its sign through the pole, and
        // |f| falls only by a millionth over the grid step next to it: the
        // minimisation goes on while its steps fall faster and faster.
        // Roots 1 -+ 1e-6, closed form.
        {"RootsAMillionthBesideAnEvenPole", "1/(x-1)^2-1000000000000", 0, 3, Simple({1.0 - 1e-6, 1.0 + 1e-6})},
        // A root between two poles 1e-6 apart: left of both and right of both
        // f has opposite signs, so a change of sign leads to one of the
        // poles, and the root 5e-7 from it is found by sampling the pole's
        // sides at their own scale. True root (1 + 1.000001)/2 of the double
        // 1.000001 becomes, from mpmath.
        {"RootBetweenPolesAMillionthApart", "1/(x-1)+1/(x-1.000001)", 0, 3, Simple({1.0000004999999999589})},

        // Roots crowding toward an end of the range, many within one grid
        // step: a chirp (roots (k pi)^(1/3), k = 1..318) and the Chebyshev
        // polynomial T_100 as cos(100 acos x) (roots cos((2k-1) pi/200),
        // 16 of them within a grid step of each bound). Closed forms.
        {"ChirpSineOfCube", "sin(x^3)", 1, 10, ChirpRoots()},
        {"ChebyshevDegree100", "cos(100*acos(x))", -1, 1, ChebyshevRoots(100)},
        // Roots crowding at the grid's spacing or below it: 160 of the 318
        // roots of x sin(1/x) lie in the first grid step; T_500 has ten
        // roots within a grid step of each bound; sin(200 x) has a root
        // every 0.0157 against a grid step of 0.0195. Closed forms.
        {"XSinOneOverX", "x*sin(1/x)", 0.001, 1, XSinOneOverXRoots(318)},
        // 424 of its 636 roots lie in the first grid step: that grid
        // interval's budget grows with the roots resolved in it.
        {"XSinOneOverXToHalfAThousandth", "x*sin(1/x)", 0.0005, 1, XSinOneOverXRoots(636)},
        // The same roots of sin(1/x), where the rounding of 1/x makes every
        // root a band of noise a few ulps wide.
        {"SinOneOverX", "sin(1/x)", 0.001, 1, XSinOneOverXRoots(318)},
        {"ChebyshevDegree500", "cos(500*acos(x))", -1, 1, ChebyshevRoots(500)},
        {"SinTwoHundredX", "sin(200*x)", -10, 10, SinTwoHundredXRoots()},

        // Tiny everywhere (|f| below 2e-18 over the range) with a triple
        // root at 0.25 and a double root at 0.5, both factors written out
        // with exact binary coefficients, so that the roots are exactly
        // 0.25 and 0.5 and the computed value is rounding noise around
        // them: one root each, flagged by the signs beside the noise.
        {"TinyWrittenOutTripleAndDouble", "0.000000000000001*(x^2-x+0.25)*(x^3-0.75*x^2+0.1875*x-0.015625)", 0, 1,
         {{0.25, kSignChanging, kExpandedTriple}, {0.5, kTouching, kDouble}}},
        // Tiny everywhere (|f| below 2e-16 over the range) with roots of
        // multiplicity 2, 3, 4 and 5 at 0.25, 0.5, 0.75 and 1, each factor
        // written out with exact binary coefficients. Only the rounding noise
        // measured beside each root tells it from a dip; the written-out
        // fifth power is noise within about 1e-3 of 1, which is all doubles
        // allow there.
        {"TinyWrittenOutMultiplicitiesTwoToFive",
         "0.000000000001*(x^2-0.5*x+0.0625)*(x^3-1.5*x^2+0.75*x-0.125)"
         "*(x^4-3*x^3+3.375*x^2-1.6875*x+0.31640625)*(x^5-5*x^4+10*x^3-10*x^2+5*x-1)",
         0.1, 1.1,
         {{0.25, kTouching, kDouble},
          {0.5, kSignChanging, kExpandedTriple},
          {0.75, kTouching, kExpandedQuadruple},
          {1.0, kSignChanging, kExpandedQuintuple}}},

        // Minima that do not reach zero: nothing.
        {"NoRealRoot", "x*x+1", -10, 10, {}},
        {"NearMissByOneTrillionth", "x^2+0.000000000001", -10, 10, {}},
        {"SineAboveZero", "sin(x)+2", -10, 10, {}},

        // Poles and jumps: changes of sign that are not roots.
        {"Pole", "1/(x-1)", 0, 3, {}},
        {"PoleBesideRoot", "(x-2)/(x-1)", 0, 3, Simple({2.0})},
        {"TangentPole", "tan(x)", 1, 4, Simple({kPi})},
        {"AlefeldPolesFirstInterval", AlefeldPoles(), 1 + 1e-9, 4 - 1e-9,
         Simple({Bisect(AlefeldPolesAt, 1 + 1e-9, 4 - 1e-9)})},
        {"AlefeldPolesSecondInterval", AlefeldPoles(), 4 + 1e-9, 9 - 1e-9,
         Simple({Bisect(AlefeldPolesAt, 4 + 1e-9, 9 - 1e-9)})},
        {"Step", "int(x)-0.5", -3, 3, {}},
        {"Sawtooth", "x-int(x)-0.5", 0.2, 3.7, Simple({0.5, 1.5, 2.5, 3.5})},

        // Stretches without a value.
        {"CircleMinusHalf", "sqrt(1-x*x)-0.5", -2, 2, Simple({-std::sqrt(0.75), std::sqrt(0.75)})},
        {"CircleEdges", "sqrt(1-x*x)", -1.3, 1.7, Simple({-1.0, 1.0})},
        {"EdgeBetweenDoubles", "sqrt(2-x*x)", -1.3, 1.7, Simple({std::sqrt(2.0)})},
        {"HyperbolaMinusHalf", "sqrt(x*x-1)-0.5", -2, 2, Simple({-std::sqrt(1.25), std::sqrt(1.25)})},
        {"Logarithm", "log(x)", -1, 2, Simple({1.0})},
        // log(sin(x)) has values only where sin(x) > 0 and touches 0 from
        // below where sin(x) = 1.
        {"TouchingBetweenGaps", "log(sin(x))", -10, 10,
         {{-1.5 * kPi, kTouching, kDouble}, {0.5 * kPi, kTouching, kDouble}, {2.5 * kPi, kTouching, kDouble}}},
        {"NoValueAtLowerBound", "sqrt(x)-0.5", -1, 1, Simple({0.25})},

        // Roots at the bounds.
        {"RootAtLowerBound", "x", 0, 1, Simple({0.0})},
        {"RootAtUpperBound", "x-1", 0, 1, Simple({1.0})},
        {"RootAtBothBounds", "sin(x)", 0, kPi, Simple({0.0, kPi})},
        {"SquareAtLowerBound", "x*x-1", 1, 2, Simple({1.0})},

        // Steep and very flat.
        {"SteepExponential", "exp(30*x)-1000000", -1, 1, Simple({std::log(1e6) / 30})},
        {"SteepArctangent", "atan(1000*(x-0.3))", -1, 1, Simple({0.3})},
        {"SteepTanh", "tanh(50*(x-0.3))", -1, 1, Simple({0.3})},
        {"HighPower", "x^20-1", 0, 2, Simple({1.0})},
        {"FlatNinthPower", "(x-1)^9", -1, 4, Simple({1.0})},
        {"TinyScale", "0.000001*(x-0.5)", 0, 1, Simple({0.5})},
    };
}

class HardCaseTest : public ::testing::TestWithParam<HardCase> {
private:
    zerkon::testing::BoxRecorder quiet_;
};

// Whether the samples of the last search on state form one list in
// ascending x within the bounds, linked the same way in both directions,
// holding every sample filed. (A measurement of the noise may sample a
// point again, so neighbours may share their x.)
::testing::AssertionResult SamplesInOrder(const AllRootsState &state, double xlow, double xhigh) {
    const auto &search = state.search;
    int32_t walked = 0;
    int32_t previous = ostrel::roots::allroots::kNone;
    for (int32_t n = search.head; n != ostrel::roots::allroots::kNone; n = state.samples[n].next) {
        const double x = state.samples[n].x;
        if (state.samples[n].prev != previous) return ::testing::AssertionFailure() << "sample " << n << " links back wrongly";
        if (x < xlow || x > xhigh) return ::testing::AssertionFailure() << "sample at " << x << " outside the bounds";
        if (previous != ostrel::roots::allroots::kNone && !(state.samples[previous].x <= x))
            return ::testing::AssertionFailure() << "sample at " << x << " below its predecessor";
        if (++walked > search.sampleCount) return ::testing::AssertionFailure() << "the list has a cycle";
        previous = n;
    }
    if (previous != search.tail) return ::testing::AssertionFailure() << "the walk does not end at the tail";
    if (walked != search.sampleCount)
        return ::testing::AssertionFailure() << walked << " samples linked of " << search.sampleCount;
    return ::testing::AssertionSuccess();
}

double YFor(const HardCase &c) { return c.name == "WithY" ? 0.25 : 0.0; }
double ZFor(const HardCase &c) { return c.name == "WithZ" ? 2.0 : 0.0; }

struct CountedPoint {
    const char *formula;
    double y;
    double z;
    int32_t calls;
};

int32_t EvaluateCountedPoint(void *context, double x, double *value) {
    CountedPoint &c = *static_cast<CountedPoint *>(context);
    ++c.calls;
    return Num_Form_Calc(c.formula, x, c.y, c.z, value);
}

TEST_P(HardCaseTest, FindsEveryRootAndNothingElse) {
    const HardCase &c = GetParam();
    constexpr int kRoom = 1400;
    double roots[kRoom];
    int32_t flags[kRoom];
    int32_t count = -1;
    const int32_t code =
        BrentAll(c.formula.c_str(), c.xlow, c.xhigh, YFor(c), ZFor(c), kRoom, &count, roots, flags);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(count, static_cast<int32_t>(c.roots.size()));
    for (int i = 0; i < count; ++i) {
        const Expected &want = c.roots[i];
        const double limit = want.tolerance * std::fmax(std::fabs(want.x), 1.0);
        EXPECT_NEAR(roots[i], want.x, limit) << "root " << i;
        EXPECT_EQ(flags[i], want.flag) << "root " << i << " at " << roots[i];
        EXPECT_GE(roots[i], c.xlow);
        EXPECT_LE(roots[i], c.xhigh);
        if (i > 0) {
            EXPECT_LT(roots[i - 1], roots[i]);
        }
    }

    // The search behind the entry, run on its own with every evaluation
    // counted, finds the same roots; the count is kept in the test report.
    CountedPoint counted{c.formula.c_str(), YFor(c), ZFor(c), 0};
    double again[kRoom];
    const AllRootsOutcome outcome =
        FindAllRoots(TestState(), EvaluateCountedPoint, &counted, c.xlow, c.xhigh, kRoom, again, nullptr);
    EXPECT_EQ(outcome.rootCount, count);
    for (int i = 0; i < count && i < outcome.rootCount; ++i) EXPECT_EQ(again[i], roots[i]);
    EXPECT_FALSE(outcome.budgetSpent);
    EXPECT_FALSE(outcome.intervalBudgetSpent) << "no row needs a grid interval's whole budget";
    EXPECT_TRUE(SamplesInOrder(TestState(), c.xlow, c.xhigh));
    RecordProperty("evaluations", counted.calls);
}

INSTANTIATE_TEST_SUITE_P(PublishedAndClassic, HardCaseTest, ::testing::ValuesIn(HardCases()),
                         [](const ::testing::TestParamInfo<HardCase> &info) { return info.param.name; });

// ---- Boxes, codes and the caller's storage ------------------------------

using zerkon::testing::RecordedBoxes;

class BrentAllCallTest : public ::testing::Test {
protected:
    // Whether exactly one box was shown, a fatal one naming code.
    static ::testing::AssertionResult ShowedOneFatalBox(int code) {
        const auto &boxes = RecordedBoxes();
        if (boxes.size() != 1) return ::testing::AssertionFailure() << boxes.size() << " boxes";
        if (boxes[0].icon != OSTREL_ICON_ERROR) return ::testing::AssertionFailure() << "not fatal";
        const std::string expected = zerkon::testing::kCodePrefix + std::to_string(code) + "  ";
        if (boxes[0].text.rfind(expected, 0) != 0)
            return ::testing::AssertionFailure() << "box does not name " << code;
        return ::testing::AssertionSuccess();
    }

private:
    zerkon::testing::BoxRecorder recorder_;
};

struct BadCall {
    std::string name;
    const char *formula;
    double xlow;
    double xhigh;
    int32_t capacity;
    bool nullCount;
    bool nullRoots;
    int32_t code;
};

std::ostream &operator<<(std::ostream &out, const BadCall &c) { return out << c.name; }

class BadCallTest : public BrentAllCallTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadCallTest, IsRefusedWithItsCodeInAFatalBox) {
    const BadCall &c = GetParam();
    double roots[4] = {7, 7, 7, 7};
    int32_t flags[4] = {7, 7, 7, 7};
    int32_t count = 7;
    const int32_t code = BrentAll(c.formula, c.xlow, c.xhigh, 0, 0, c.capacity,
                                  c.nullCount ? nullptr : &count, c.nullRoots ? nullptr : roots, flags);
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(ShowedOneFatalBox(c.code));
    if (!c.nullCount) {
        EXPECT_EQ(count, 0);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(roots[i], 7.0);
        EXPECT_EQ(flags[i], 7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadCallTest,
    ::testing::Values(
        BadCall{"EmptyFormula", "", -1, 1, 4, false, false, 109},
        BadCall{"NullFormula", nullptr, -1, 1, 4, false, false, 109},
        BadCall{"EmptyFormulaBeforeBadBounds", "", 1, -1, 4, false, false, 109},
        BadCall{"EqualBounds", "x", 1, 1, 4, false, false, 101},
        BadCall{"BoundsReversed", "x", 1, -1, 4, false, false, 101},
        BadCall{"LowerBoundNaN", "x", NAN, 1, 4, false, false, 101},
        BadCall{"UpperBoundInfinite", "x", -1, INFINITY, 4, false, false, 101},
        BadCall{"BadBoundsBeforeCapacity", "x", 1, -1, -1, false, false, 101},
        BadCall{"NegativeCapacity", "x", -1, 1, -1, false, false, 110},
        BadCall{"NullCount", "x", -1, 1, 4, true, false, 110},
        BadCall{"NullRootsWithRoom", "x", -1, 1, 4, false, true, 110},
        // A formula that does not compile: the evaluation shows its box.
        BadCall{"FormulaNotClosed", "sin(x", -1, 1, 4, false, false, 103},
        BadCall{"WordOutsideTheLanguage", "pi*x", -1, 1, 4, false, false, 100}),
    [](const ::testing::TestParamInfo<BadCall> &info) { return info.param.name; });

TEST_F(BrentAllCallTest, MoreRootsThanCapacityWarnsWithTheFullCountAndTheFirstRoots) {
    double all[100];
    int32_t allCount = 0;
    ASSERT_EQ(BrentAll("sin(10*x)", -10, 10, 0, 0, 100, &allCount, all, nullptr), 0);
    ASSERT_EQ(allCount, 63);

    double roots[11];
    int32_t flags[11];
    roots[10] = 7;
    flags[10] = 7;
    int32_t count = 0;
    EXPECT_EQ(BrentAll("sin(10*x)", -10, 10, 0, 0, 10, &count, roots, flags), 30);
    EXPECT_EQ(count, 63);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(roots[i], all[i]) << i;
        EXPECT_EQ(flags[i], kSignChanging) << i;
    }
    EXPECT_EQ(roots[10], 7.0) << "wrote past the capacity";
    EXPECT_EQ(flags[10], 7) << "wrote past the capacity";
    EXPECT_TRUE(RecordedBoxes().empty()) << "the warning shows no box";
}

// A search that reaches its budget, in all or inside one grid interval,
// returns what it found with warning 31 (also when the list is too short for
// the roots, as the count is then short too), shows no box, and writes no
// further than the capacity.
struct BudgetCall {
    std::string name;
    const char *formula;
    double xlow;
    double xhigh;
    int32_t capacity;
};

std::ostream &operator<<(std::ostream &out, const BudgetCall &c) { return out << c.name; }

class BudgetWarningTest : public BrentAllCallTest, public ::testing::WithParamInterface<BudgetCall> {};

TEST_P(BudgetWarningTest, ReturnsTheRootsFoundWithWarning31) {
    const BudgetCall &c = GetParam();
    std::vector<double> roots(static_cast<size_t>(c.capacity) + 1, 7.0);
    std::vector<int32_t> flags(static_cast<size_t>(c.capacity) + 1, 7);
    int32_t count = 0;
    EXPECT_EQ(BrentAll(c.formula, c.xlow, c.xhigh, 0, 0, c.capacity, &count, roots.data(), flags.data()), 31);
    EXPECT_GT(count, 0);
    for (int32_t i = 0; i < count && i < c.capacity; ++i) {
        EXPECT_TRUE(flags[i] == kSignChanging || flags[i] == kTouching) << i;
        if (i > 0) {
            EXPECT_LT(roots[i - 1], roots[i]) << i;
        }
    }
    EXPECT_EQ(roots[c.capacity], 7.0) << "wrote past the capacity";
    EXPECT_EQ(flags[c.capacity], 7) << "wrote past the capacity";
    EXPECT_TRUE(RecordedBoxes().empty()) << "the warning shows no box";
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, BudgetWarningTest,
    ::testing::Values(BudgetCall{"EndlessRootsSpendAGridIntervalsBudget", "sin(1/x)", -1, 1, 100000},
                      BudgetCall{"EndlessRootsWithAShortList", "sin(1/x)", -1, 1, 3},
                      BudgetCall{"MillionsOfRootsSpendTheWholeBudget", "sin(100000*x)", -10, 10, 100000}),
    [](const ::testing::TestParamInfo<BudgetCall> &info) { return info.param.name; });

TEST_F(BrentAllCallTest, CapacityZeroOnlyCounts) {
    int32_t count = 0;
    EXPECT_EQ(BrentAll("x^3-3*x+1", -10, 10, 0, 0, 0, &count, nullptr, nullptr), 30);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(BrentAll("x*x+1", -10, 10, 0, 0, 0, &count, nullptr, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(BrentAllCallTest, CapacityExactlyTheCountIsNoWarning) {
    double roots[3];
    int32_t count = 0;
    EXPECT_EQ(BrentAll("x^3-3*x+1", -10, 10, 0, 0, 3, &count, roots, nullptr), 0);
    EXPECT_EQ(count, 3);
}

TEST_F(BrentAllCallTest, PointsWithoutValueShowNoBox) {
    double roots[4];
    int32_t count = 0;
    EXPECT_EQ(BrentAll("sqrt(1-x*x)-0.5", -2, 2, 0, 0, 4, &count, roots, nullptr), 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(RecordedBoxes().empty());
}

// ---- The search itself: evaluations, bound and fatal codes --------------

struct Counted {
    const char *formula;
    int32_t calls;
};

int32_t EvaluateCounted(void *context, double x, double *value) {
    Counted &c = *static_cast<Counted *>(context);
    ++c.calls;
    return Num_Form_Calc(c.formula, x, 0.0, 0.0, value);
}

TEST(AllRootsEvaluations, CubicTakesNoMoreThanTheScansFirstPass) {
    // The scan of Brent makes one evaluation per step of 0.01 from -10 to
    // the first point beyond 10: 2001 or 2002, before any refinement.
    Counted counted{"x^3-3*x+1", 0};
    double roots[3];
    int32_t flags[3];
    const AllRootsOutcome outcome = FindAllRoots(TestState(), EvaluateCounted, &counted, -10, 10, 3, roots, flags);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.rootCount, 3);
    EXPECT_EQ(outcome.evaluations, counted.calls);
    EXPECT_LE(counted.calls, 2001);
    RecordProperty("evaluations", counted.calls);
}

// What ostrel_brent_all_evaluations reports after BrentAll: the count of
// the same search run on a state of the test's own, each call counted.
struct ReportedEvaluationsRow {
    const char *name;
    const char *formula;
    double xlow;
    double xhigh;
};

const ReportedEvaluationsRow kReportedEvaluationsRows[] = {
    {"Cubic", "x^3-3*x+1", -10, 10},
    {"DoubleRoot", "(x-1)^2", -10, 10},
    {"EndlessRootsNearZero", "sin(1/x)", -1, 1},
    {"FatalAtTheFirstEvaluation", "x+@", -1, 1},
};

class ReportedEvaluationsTest : public BrentAllCallTest,
                                public ::testing::WithParamInterface<ReportedEvaluationsRow> {};

TEST_P(ReportedEvaluationsTest, AreTheCallsTheSearchMade) {
    const ReportedEvaluationsRow &row = GetParam();
    Counted counted{row.formula, 0};
    double roots[64];
    FindAllRoots(TestState(), EvaluateCounted, &counted, row.xlow, row.xhigh, 64, roots, nullptr);
    int32_t count = 0;
    BrentAll(row.formula, row.xlow, row.xhigh, 0.0, 0.0, 64, &count, roots, nullptr);
    EXPECT_EQ(ostrel_brent_all_evaluations(), counted.calls);
    EXPECT_GT(counted.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportedEvaluationsTest, ::testing::ValuesIn(kReportedEvaluationsRows),
                         [](const ::testing::TestParamInfo<ReportedEvaluationsRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(BrentAllCallTest, ReportedEvaluationsAreZeroAfterARefusedCall) {
    int32_t count = 0;
    double root = 0.0;
    BrentAll("x^3-3*x+1", -10, 10, 0.0, 0.0, 1, &count, &root, nullptr);
    ASSERT_GT(ostrel_brent_all_evaluations(), 0);
    EXPECT_EQ(BrentAll("x", 1, -1, 0.0, 0.0, 1, &count, &root, nullptr), 101);
    EXPECT_EQ(ostrel_brent_all_evaluations(), 0);
}

int32_t OscillatingWithoutEnd(void *context, double x, double *value) {
    ++static_cast<Counted *>(context)->calls;
    if (x == 0.0) return 26;
    *value = std::sin(1.0 / x);
    return 0;
}

TEST(AllRootsEvaluations, EndlessRootsNearOnePointCostOnlyTheirIntervalsBudget) {
    // sin(1/x) has a root at every 1/(k pi), without end toward 0: the grid
    // intervals next to 0 spend their own budget, the rest of the range is
    // searched in full.
    Counted counted{nullptr, 0};
    double roots[10];
    const AllRootsOutcome outcome =
        FindAllRoots(TestState(), OscillatingWithoutEnd, &counted, -1, 1, 10, roots, nullptr);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.intervalBudgetSpent);
    EXPECT_FALSE(outcome.budgetSpent);
    EXPECT_LT(counted.calls, kAllRootsBudget);
    EXPECT_EQ(outcome.evaluations, counted.calls);
    EXPECT_GT(outcome.rootCount, 10);
    for (int k = 1; k <= 10; ++k) {
        const double want = -1.0 / (k * kPi);
        EXPECT_NEAR(roots[k - 1], want, std::fabs(want) * kSimple) << "root " << k - 1;
    }
}

int32_t OscillatingEverywhere(void *context, double x, double *value) {
    ++static_cast<Counted *>(context)->calls;
    *value = std::sin(1e7 * x);
    return 0;
}

TEST(AllRootsEvaluations, NoFunctionMakesItExceedTheBudget) {
    // Over six million roots: every grid interval wants more than it may
    // have, and the search ends at the budget with the roots from the left.
    Counted counted{nullptr, 0};
    double roots[3];
    const AllRootsOutcome outcome =
        FindAllRoots(TestState(), OscillatingEverywhere, &counted, -1, 1, 3, roots, nullptr);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.budgetSpent);
    EXPECT_EQ(counted.calls, kAllRootsBudget);
    EXPECT_EQ(outcome.evaluations, counted.calls);
    ASSERT_GE(outcome.rootCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::sin(1e7 * roots[i]), 0.0, 1e-8) << "root " << i;
    }
    EXPECT_LT(roots[0], roots[1]);
    EXPECT_LT(roots[1], roots[2]);
}

TEST(AllRootsEvaluations, RoundingNoiseAroundAWrittenOutQuadrupleRootIsBounded) {
    // (x-1.1)^4 written out: near 1.1 the computed value is rounding noise
    // over a band of about 3e-4 and changes sign again and again. The search
    // recognises the band, stops refining inside it long before the
    // interval's budget, and reports it as one touching root.
    Counted counted{"x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", 0};
    double roots[100];
    int32_t flags[100];
    const AllRootsOutcome outcome = FindAllRoots(TestState(), EvaluateCounted, &counted, -10, 10, 100, roots, flags);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_FALSE(outcome.intervalBudgetSpent);
    EXPECT_LE(counted.calls, (kAllRootsGridIntervals + 1) + kIntervalBudget);
    ASSERT_EQ(outcome.rootCount, 1);
    EXPECT_NEAR(roots[0], 1.1, 1e-3);
    EXPECT_EQ(flags[0], kTouching);
    RecordProperty("evaluations", counted.calls);
}

struct FatalAt {
    int32_t call;
    int32_t calls;
};

int32_t FatalOnCall(void *context, double x, double *value) {
    FatalAt &f = *static_cast<FatalAt *>(context);
    if (++f.calls == f.call) return 106;
    *value = x - 0.5;
    return 0;
}

TEST(AllRootsEvaluations, AFatalCodeEndsTheSearchAtOnceAndWritesNothing) {
    for (int32_t call : {1, 500}) {
        FatalAt fatal{call, 0};
        double roots[2] = {7, 7};
        int32_t flags[2] = {7, 7};
        const AllRootsOutcome outcome = FindAllRoots(TestState(), FatalOnCall, &fatal, 0, 1, 2, roots, flags);
        EXPECT_EQ(outcome.code, 106) << call;
        EXPECT_EQ(outcome.rootCount, 0) << call;
        EXPECT_EQ(fatal.calls, call) << "evaluated after the fatal code";
        EXPECT_EQ(roots[0], 7.0);
        EXPECT_EQ(flags[0], 7);
    }
}

TEST(AllRootsEvaluations, TinyIntervalWithFewDoubles) {
    // Only a handful of doubles lie between the bounds: the grid collapses
    // to them and the root between them is still found.
    Counted counted{"x-1", 0};
    const double xlow = std::nextafter(1.0, 0.0);
    const double xhigh = std::nextafter(std::nextafter(1.0, 2.0), 2.0);
    double roots[2];
    const AllRootsOutcome outcome = FindAllRoots(TestState(), EvaluateCounted, &counted, xlow, xhigh, 2, roots, nullptr);
    EXPECT_EQ(outcome.code, 0);
    ASSERT_EQ(outcome.rootCount, 1);
    EXPECT_EQ(roots[0], 1.0);
    EXPECT_LE(counted.calls, 4);
}

TEST(AllRootsEvaluations, BoundsWhoseDistanceOverflowsStillWork) {
    // Near 0 the search resolves x only to about 2e-19 of the larger bound,
    // so over the whole range of doubles a root is found to that precision.
    Counted counted{"x-10^300", 0};
    double roots[2];
    const AllRootsOutcome outcome =
        FindAllRoots(TestState(), EvaluateCounted, &counted, -DBL_MAX, DBL_MAX, 2, roots, nullptr);
    EXPECT_EQ(outcome.code, 0);
    ASSERT_EQ(outcome.rootCount, 1);
    EXPECT_NEAR(roots[0], 1e300, 1e300 * 1e-9);
}

TEST(AllRootsEvaluations, PolesAcrossAHugeRangeEndWithinTheBudget) {
    // A grid step of about 6e69 samples cot at points with no relation to
    // its period: values of every size beside each other, tiny minima of
    // |f| everywhere. The search must still end, within its budget, with
    // its roots in order inside the bounds (an earlier version kept looking
    // at such minima without end).
    Counted counted{"cot(x)", 0};
    const double xlow = -5.91927867031534e72;
    const double xhigh = -kPi;
    double roots[10];
    const AllRootsOutcome outcome = FindAllRoots(TestState(), EvaluateCounted, &counted, xlow, xhigh, 10, roots, nullptr);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.evaluations, counted.calls);
    EXPECT_LE(counted.calls, kAllRootsBudget);
    for (int32_t i = 0; i < outcome.rootCount && i < 10; ++i) {
        EXPECT_GE(roots[i], xlow) << "root " << i;
        EXPECT_LE(roots[i], xhigh) << "root " << i;
        if (i > 0) {
            EXPECT_LT(roots[i - 1], roots[i]) << "root " << i;
        }
    }
}

TEST(AllRootsEvaluations, EveryRootReportedHasAValue) {
    // sqrt(1 - x sin x) near 5e304, where the spacing of doubles is far
    // wider than the period of sin: edges of the domain everywhere, close
    // enough to be merged into one root, whose middle may lie where the
    // formula has no value. The root reported is a point with a value.
    const char *formula = "sqr(1-x*sin(x)xx)";
    const double xlow = std::bit_cast<double>(uint64_t{0xff33fb7f330c34cd});
    const double xhigh = std::bit_cast<double>(uint64_t{0x736f6361fff9ffff});
    double roots[17];
    int32_t count = 0;
    const int32_t code = BrentAll(formula, xlow, xhigh, -0.006, 3.0, 17, &count, roots, nullptr);
    EXPECT_TRUE(code == 0 || code == 30) << code;
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count && i < 17; ++i) {
        double value = 0.0;
        EXPECT_EQ(Num_Form_Calc(formula, roots[i], -0.006, 3.0, &value), 0) << "root " << i << " at " << roots[i];
    }
}

}  // namespace
