// The cached evaluation replays the record its compile made; these tests
// hold it to the textual evaluation (CheckFormula: normalise, compile,
// evaluate on the text) at many points. For every formula and point both
// must give the same code and the same value to the bit (any NaN equals any
// NaN), and Num_Form_Calc must deliver the value exactly when the code is 0.
// The array evaluation of the same record is held to Num_Form_Calc at every
// point in the same way, in chunks of several sizes, the last one partly
// filled, with y and z given per point or fixed.
// The formulas come from a table of named structures and from a seeded
// generator that mixes every operator, sign, function name and guard, runs
// of "$" that name no value, stray characters, juxtapositions, literals that
// overflow or vanish, and errors of the text.
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/function_table.h"
#include "engine/record.h"
#include "engine/evaluate_array.h"
#include "engine_test_support.h"
#include "formula_generator.h"
#include "same_bits.h"

namespace ostrel::test {
namespace {

using engine::engineState;

const double kInf = std::numeric_limits<double>::infinity();

struct Point {
    double x, y, z;
};

// Points where guards fire and where they do not, signed zeros, values at
// the clamps of exp, huge and tiny magnitudes, infinities and NaN.
const std::vector<Point> kPoints = {
    {1.0, 2.0, 3.0},     {0.0, 2.0, 3.0},      {-0.0, -0.0, 0.0},  {0.5, -0.5, 0.25},
    {-1.0, 1.0, -2.0},   {-2.5, 7.0, 0.1},     {2.0, 0.0, -1.0},   {-8.0, 1.0 / 3.0, 3.0},
    {709.5, -709.5, 1.5}, {-800.0, 800.0, 0.0}, {1e300, -1e300, 1e-300}, {1e-300, 5e-324, -1e-308},
    {kInf, 1.0, -kInf},  {-kInf, kInf, 0.0},   {kNaN, 2.0, 3.0},   {3.0, kNaN, -kNaN},
    {1.0000001, 0.9999999, -1.0000001}, {3.14159, 1.570795, -3.14159},
};

// What one path gave at one point.
struct Outcome {
    int code;
    double result;     // engineState.result afterwards
    bool delivered;    // the caller's variable was written
    double delivered_value;
    std::string text;  // what formula holds afterwards
};

constexpr double kSentinel = -98765.4321;

// Each path starts from the same result, so that a code that stops before
// the evaluation leaves the same value behind on both.
Outcome Cached(const std::string &formula, const Point &p) {
    Outcome out{};
    double value = kSentinel;
    engineState.result = kSentinel;
    out.code = Num_Form_Calc(formula.c_str(), p.x, p.y, p.z, &value);
    out.result = engineState.result;
    out.delivered = Bits(value) != Bits(kSentinel);
    out.delivered_value = value;
    out.text = engineState.formula;
    return out;
}

Outcome Textual(const std::string &formula, const Point &p) {
    Outcome out{};
    engineState.result = kSentinel;
    out.code = engine::CheckFormula(formula.c_str(), p.x, p.y, p.z);
    out.result = engineState.result;
    out.delivered = out.code == 0;
    out.delivered_value = out.result;
    out.text = engineState.formula;
    return out;
}

std::string Describe(const std::string &formula, const Point &p) {
    std::ostringstream s;
    s.precision(17);
    s << "formula \"" << formula << "\" at x=" << p.x << " y=" << p.y << " z=" << p.z;
    return s.str();
}

// Compares the cached path with the textual one; returns false on the first
// difference, after reporting it.
bool SamePaths(const std::string &formula, const Point &p) {
    const Outcome cached = Cached(formula, p);
    const std::string where = Describe(formula, p);
    // Every compiled formula has a record to replay; none falls back to the text.
    if (engineState.previousFormula[0] != '\0' && !engine::evaluationRecord.replayable) {
        ADD_FAILURE() << where << ": no record";
        return false;
    }
    const Outcome textual = Textual(formula, p);
    if (cached.code != textual.code) {
        ADD_FAILURE() << where << ": code " << cached.code << " cached, " << textual.code << " textual";
        return false;
    }
    if (!SameValue(cached.result, textual.result)) {
        ADD_FAILURE() << where << ": value " << cached.result << " cached, " << textual.result
                      << " textual";
        return false;
    }
    if (cached.delivered != textual.delivered ||
        (cached.delivered && !SameValue(cached.delivered_value, textual.result))) {
        ADD_FAILURE() << where << ": delivered " << cached.delivered << " with code " << cached.code;
        return false;
    }
    if (cached.text != textual.text) {
        ADD_FAILURE() << where << ": formula left as \"" << cached.text << "\" cached, \""
                      << textual.text << "\" textual";
        return false;
    }
    return true;
}

// Every point, first as typed, then typed differently (blanks, capitals),
// which reaches the record through the normalised comparison.
void ExpectSamePathsEverywhere(const std::string &formula) {
    std::string retyped;
    for (char c : formula) {
        retyped += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (c == '+') retyped += ' ';
    }
    for (const std::string &text : {formula, retyped, formula}) {
        for (const Point &p : kPoints) {
            if (!SamePaths(text, p)) return;
        }
    }
}

// ---- Named structures ------------------------------------------------------

struct StructureRow {
    const char *name;
    std::string formula;
};

std::string Repeat(const std::string &piece, int times, const std::string &separator) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i > 0 ? separator : "") + piece;
    return out;
}

const StructureRow kStructures[] = {
    {"Cubic", "x^3-3*x+1"},
    {"InitialFormula", "y-sin(x+1)-x/2"},
    {"PowerIsLeftAssociative", "x^y^z"},
    {"LeadingSignAfterPowers", "-x^2*y"},
    {"SignedExponents", "2^-x+y^+z-x^-1"},
    {"NegativeBaseFractionalExponent", "(x-10)^(1/3)+(-x)^z"},
    {"DivisionByZeroFallback", "x/(y-y)+1/x"},
    {"DivisionByPowersOfTwo", "x/2+y/0.5-z/1024+x/0.0009765625-1/x/4+(z/.25)/8+y/1048576"},
    {"DivisionByNearPowersOfTwo", "x/3+y/0.75-z/1023+x/1.0000000000000002"},
    {"TwoWarningsLastWins", "sqrt(x)+log(y)+asin(z)"},
    {"GuardsOfEveryInverse", "acos(x)+asec(y)+acosec(z)+atanh(x)+acosh(y)+acoth(z)+asech(x)+acosech(y)"},
    {"ExpClamps", "exp(x)+cosh(y)+sinh(z)+coth(x)+sech(y)+cosech(z)"},
    {"ReciprocalGuards", "cot(x)+sec(y)+cosec(z)+cot(x-x)"},
    {"IntTruncation", "int(x)+int(y*1e10)+int(z)"},
    {"AcotWithSixDigitPi", "acot(x)-atan(y)"},
    {"FunctionOfLonePair", "sin((x))+abs((((y))))"},
    {"NestedFunctions", "exp(sin(cos(tan(x))))*log(abs(sqrt(y)+1))"},
    {"SiblingPairsOfDifferentLevels", "sin((x))+(y)*((z+1)*(x-2))"},
    {"JuxtaposedLiteral", "2x"},
    {"JuxtaposedPairsNameNoValue", "(x)(y)"},
    {"LetterBeforeFunction", "xsin(1)+y"},
    {"PiGrowsTheText", "\x83\xCE*x+2\x83\xCE"},
    {"LiteralOddities", "1.2.3*x+.5-5.*y"},
    {"HugeLiterals", "1000000000000000000000000000000000000000000^9*x"},
    {"InfinityMinusInfinity", "x-x+y*0"},
    {"LongestLiteralAccepted", std::string(43, '1') + "*x"},
    {"LiteralTooLong", "x+" + std::string(44, '1')},
    {"RndIsFatal", "x+rnd(x)"},
    {"FixIsFatalInsidePair", "(fix(y)+1)"},
    {"SignAfterTimesIsFatal", "x*-y"},
    {"OperatorFirstIsFatal", "*x+1"},
    {"SignLastIsFatal", "x^-"},
    {"TwoSignsAfterPower", "2^--x"},
    {"StrayWordsAreFatal", "t*x+r"},
    {"CintIsFatal", "cint(x)"},
    {"StrayCommaIgnored", "x,y"},
    {"ExactlyThreeHundredValues", Repeat("x", 301, "+")},
    {"TooManyValues", Repeat("x", 302, "+")},
    {"TooManyValuesOfLiterals", Repeat("1.5", 302, "+")},
    {"ManyPairs", Repeat("(x+y)", 100, "*")},
};

void PrintTo(const StructureRow &row, std::ostream *os) { *os << row.name; }

class StructureTest : public EngineTableTest<StructureRow> {};

TEST_P(StructureTest, CachedEqualsTextualAtEveryPoint) { ExpectSamePathsEverywhere(GetParam().formula); }

INSTANTIATE_TEST_SUITE_P(Rows, StructureTest, ::testing::ValuesIn(kStructures),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Generated formulas ----------------------------------------------------

// The program runs the replay it was built against.
TEST(ReplayDispatch, IsTheOneThisProgramWasBuiltWith) {
    EXPECT_STREQ(engine::kReplayDispatch, ZERKON_EXPECTED_REPLAY_DISPATCH);
}

TEST_F(EngineTest, GeneratedFormulasAgreeOnBothPaths) {
    Generator generator(20261216);
    int checked = 0;
    int evaluated = 0;  // formulas with a value at the first point
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        const std::string formula = generator.Formula();
        if (formula.size() > 990) continue;
        ExpectSamePathsEverywhere(formula);
        ++checked;
        if (engine::CheckFormula(formula.c_str(), 1, 2, 3) < 100) ++evaluated;
    }
    // The generator is meant to exercise values, not only errors of the text.
    EXPECT_GT(checked, 3500);
    EXPECT_GT(evaluated, checked / 2);
}

// ---- The record and the other entries ---------------------------------------

// The uncached entries compile other formulas into the same tables and
// forget the cache; CheckFormula replaces the tables without forgetting.
// Neither may make the cached entry answer with another formula's record.
TEST_F(EngineTest, RecordFollowsTheFormulaAcrossOtherEntries) {
    const Point p{0.75, 2.0, 3.0};
    const std::string a = "x^3-3*x+1";
    ASSERT_TRUE(SamePaths(a, p));
    double xyzr[4] = {0.25, 1.0, 1.0, 0.0};
    EXPECT_EQ(Num_Form_Calc1("sin(x)*(y+z)", xyzr), 0);
    ASSERT_TRUE(SamePaths(a, p));
    EXPECT_EQ(engine::CheckFormula("((y))-z", 1, 2, 3), 0);
    double value = 0.0;
    EXPECT_EQ(Num_Form_Calc(a.c_str(), p.x, p.y, p.z, &value), 0);
    EXPECT_EQ(value, 0.75 * 0.75 * 0.75 - 3 * 0.75 + 1);
    EXPECT_STREQ(engineState.previousFormula, "x^3-3*x+1");
    EXPECT_STREQ(engineState.formula, "$$$$$$$$$");
}

// The same caller's buffer edited between calls is a new formula.
TEST_F(EngineTest, EditedBufferIsCompiledAgain) {
    char buffer[] = "x+1";
    double value = 0.0;
    EXPECT_EQ(Num_Form_Calc(buffer, 2, 0, 0, &value), 0);
    EXPECT_EQ(value, 3.0);
    buffer[1] = '*';
    EXPECT_EQ(Num_Form_Calc(buffer, 2, 0, 0, &value), 0);
    EXPECT_EQ(value, 2.0);
    buffer[2] = '\0';
    EXPECT_EQ(Num_Form_Calc(buffer, 2, 0, 0, &value), 106);
}

// A replayed warning is shown by the entries that show warnings, and the
// value stays with the engine.
TEST_F(EngineTest, ReplayedWarningIsShownAndNotDelivered) {
    double value = kSentinel;
    EXPECT_EQ(Num_Form_CalcA("1/x", 1, 0, 0, &value), 0);
    EXPECT_EQ(value, 1.0);
    for (int call = 0; call < 2; ++call) {
        recordedBoxes.clear();
        value = kSentinel;
        EXPECT_EQ(Num_Form_CalcA("1/x", 0, 0, 0, &value), 26);
        EXPECT_EQ(value, kSentinel);
        EXPECT_EQ(engineState.result, 1000000.0);
        ExpectBoxes(WarningBox(26));
    }
}

// A fatal code of the text is raised, and shown, at every point.
TEST_F(EngineTest, ReplayedFatalCodeIsShownEveryTime) {
    for (double x : {1.0, 2.0, 3.0}) {
        recordedBoxes.clear();
        double value = kSentinel;
        EXPECT_EQ(Num_Form_Calc("x+sgn(x)", x, 0, 0, &value), 100);
        EXPECT_EQ(value, kSentinel);
        EXPECT_EQ(engineState.result, 0.0);
        ExpectBoxes(FatalBox(100));
    }
}


// ---- The array evaluation ----------------------------------------------------

// 150 points: every point of kPoints, then the same moved along x, so that
// each chunk size below leaves a last chunk only partly filled.
std::vector<Point> ArrayPointsOfTest() {
    std::vector<Point> points;
    for (int k = 0; k < 150; ++k) {
        const Point &p = kPoints[static_cast<size_t>(k) % kPoints.size()];
        points.push_back({p.x + 0.37 * (k / static_cast<int>(kPoints.size())), p.y, p.z});
    }
    return points;
}

struct ArrayOutcome {
    std::vector<double> values;
    std::vector<int16_t> codes;
};

ArrayOutcome PerPoint(const std::string &formula, const std::vector<Point> &points, bool fixedYz) {
    ArrayOutcome out{std::vector<double>(points.size(), kSentinel), {}};
    for (size_t i = 0; i < points.size(); ++i) {
        const double y = fixedYz ? 2.0 : points[i].y;
        const double z = fixedYz ? 3.0 : points[i].z;
        out.codes.push_back(static_cast<int16_t>(Num_Form_Calc(formula.c_str(), points[i].x, y, z, &out.values[i])));
    }
    return out;
}

engine::ArrayWork arrayWork;

ArrayOutcome InArrays(const engine::EvaluationRecord &record, const std::vector<Point> &points, bool fixedYz,
                      int32_t chunkSize, engine::ArrayInstructions instructions) {
    std::vector<double> x, y, z;
    for (const Point &p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(p.z);
    }
    engine::ArrayPoints in;
    in.x = x.data();
    in.y = fixedYz ? nullptr : y.data();
    in.z = fixedYz ? nullptr : z.data();
    in.yFixed = 2.0;
    in.zFixed = 3.0;
    in.count = static_cast<int32_t>(points.size());
    ArrayOutcome out{std::vector<double>(points.size(), kSentinel), std::vector<int16_t>(points.size(), -1)};
    arrayWork.instructions = instructions;
    engine::EvaluateArray(record, in, arrayWork, out.values.data(), out.codes.data(), chunkSize);
    return out;
}

// Both ways the chunks can run: with the processor's widest instructions
// and with the portable ones.
const engine::ArrayInstructions kInstructions[] = {engine::ArrayInstructions::kBest,
                                                   engine::ArrayInstructions::kPortable};

const char *NameOf(engine::ArrayInstructions instructions) {
    return instructions == engine::ArrayInstructions::kBest ? "best" : "portable";
}

// The first difference between got and expected, reported; false when
// there is one.
bool SameOutcomes(const ArrayOutcome &got, const ArrayOutcome &expected, const std::string &formula,
                  const std::vector<Point> &points, const std::string &how) {
    for (size_t i = 0; i < points.size(); ++i) {
        const bool sameValue = Bits(got.values[i]) == Bits(expected.values[i]) ||
                               (std::isnan(got.values[i]) && std::isnan(expected.values[i]));
        if (got.codes[i] == expected.codes[i] && sameValue) continue;
        ADD_FAILURE() << Describe(formula, points[i]) << how << ": code " << got.codes[i] << " value "
                      << got.values[i] << " in arrays, code " << expected.codes[i] << " value "
                      << expected.values[i] << " by Num_Form_Calc";
        return false;
    }
    return true;
}

// Compares the array evaluation of formula (compiled by Num_Form_Calc) with
// Num_Form_Calc at every point; returns false after the first difference.
bool ArraysAgree(const std::string &formula) {
    const std::vector<Point> points = ArrayPointsOfTest();
    double first = 0.0;
    Num_Form_Calc(formula.c_str(), points[0].x, points[0].y, points[0].z, &first);
    const engine::EvaluationRecord *record = engine::RecordAnsweringText(formula.c_str());
    if (record == nullptr) return true;  // a fatal code before any record: no array evaluation
    for (bool fixedYz : {false, true}) {
        const ArrayOutcome expected = PerPoint(formula, points, fixedYz);
        for (int32_t chunkSize : {1, 7, 64}) {
            for (engine::ArrayInstructions instructions : kInstructions) {
                const ArrayOutcome got = InArrays(*record, points, fixedYz, chunkSize, instructions);
                const std::string how = std::string(fixedYz ? " (y, z fixed)" : "") + " in chunks of " +
                                        std::to_string(chunkSize) + " with the " + NameOf(instructions) +
                                        " instructions";
                if (!SameOutcomes(got, expected, formula, points, how)) return false;
            }
        }
    }
    return true;
}

TEST_P(StructureTest, ArraysEqualNumFormCalcAtEveryPoint) { ArraysAgree(GetParam().formula); }

TEST_F(EngineTest, GeneratedFormulasAgreeInArrays) {
    Generator generator(20261218);
    for (int i = 0; i < 4000 && !HasFailure(); ++i) {
        const std::string formula = generator.Formula();
        if (formula.size() > 990) continue;
        ArraysAgree(formula);
    }
}

// Squares and cubes of a column go through their own vector loop: at bases
// whose powers lie on or next to halfway, and at bases of every magnitude,
// they are pow's values.
TEST_F(EngineTest, ArraySquaresAndCubesArePowsValues) {
    volatile double two = 2.0;
    volatile double three = 3.0;
    std::vector<double> bases = {0.0, -0.0, 1e-200, -1e200, kInf, kNaN, 0x1p-100, 0x1p100, -3.3, 0.37};
    for (uint64_t m = (1ULL << 27) - 300; m < (1ULL << 27); ++m) bases.push_back(std::ldexp(static_cast<double>(m), -26));
    for (uint64_t m = (1ULL << 17); m < (1ULL << 17) + 300; ++m) bases.push_back(-std::ldexp(static_cast<double>(m), -17));
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    for (int i = 0; i < 2000; ++i) bases.push_back(std::ldexp(mantissa(random), static_cast<int>(random() % 240) - 120));
    for (const char *formula : {"x^2", "x^3", "x^-(0-2)", "(x*1)^3"}) {
        double value = 0.0;
        Num_Form_Calc(formula, 1.5, 0, 0, &value);
        const engine::EvaluationRecord *record = engine::RecordAnsweringText(formula);
        ASSERT_NE(record, nullptr) << formula;
        engine::ArrayPoints in;
        in.x = bases.data();
        in.count = static_cast<int32_t>(bases.size());
        for (engine::ArrayInstructions instructions : kInstructions) {
            std::vector<double> values(bases.size());
            std::vector<int16_t> codes(bases.size());
            arrayWork.instructions = instructions;
            engine::EvaluateArray(*record, in, arrayWork, values.data(), codes.data());
            const double exponent = std::strchr(formula, '3') != nullptr ? three : two;
            for (size_t i = 0; i < bases.size(); ++i) {
                ASSERT_EQ(codes[i], 0) << formula << " at " << bases[i];
                ASSERT_TRUE(SameValue(values[i], std::pow(bases[i], exponent)))
                    << formula << " with the " << NameOf(instructions) << " instructions at " << std::hexfloat
                    << bases[i] << ": " << values[i];
            }
        }
    }
}

// A formula whose text is wrong gives its fatal code at every point and no
// value; an empty array is left alone.
TEST_F(EngineTest, ArrayOfWrongFormulaGivesItsFatalCodeEverywhere) {
    double value = 0.0;
    ASSERT_EQ(Num_Form_Calc("x+sgn(x)", 1, 0, 0, &value), 100);
    const engine::EvaluationRecord *record = engine::RecordAnsweringText("x+sgn(x)");
    ASSERT_NE(record, nullptr);
    const double xs[3] = {1, 2, 3};
    double values[3] = {kSentinel, kSentinel, kSentinel};
    int16_t codes[3] = {0, 0, 0};
    engine::ArrayPoints in;
    in.x = xs;
    in.count = 3;
    engine::EvaluateArray(*record, in, arrayWork, values, codes);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codes[i], 100);
        EXPECT_EQ(values[i], kSentinel);
    }
    in.count = 0;
    codes[0] = -1;
    engine::EvaluateArray(*record, in, arrayWork, values, codes);
    EXPECT_EQ(codes[0], -1);
}

// Only the text typed as compiled has a record to evaluate in arrays.
TEST_F(EngineTest, RecordAnswersOnlyTheTextTypedAsCompiled) {
    double value = 0.0;
    ASSERT_EQ(Num_Form_Calc("x*2+1", 1, 0, 0, &value), 0);
    EXPECT_NE(engine::RecordAnsweringText("x*2+1"), nullptr);
    EXPECT_EQ(engine::RecordAnsweringText("x*2+2"), nullptr);
    EXPECT_EQ(engine::RecordAnsweringText("X*2+1"), nullptr);  // replayed, but after normalising
    EXPECT_EQ(engine::RecordAnsweringText(nullptr), nullptr);
    Num_Form_Calc1("x", nullptr);  // an uncached entry forgets the record
    EXPECT_EQ(engine::RecordAnsweringText("x*2+1"), nullptr);
}

}  // namespace
}  // namespace ostrel::test
