// A compiled formula answers as Num_Form_Calc answers for the same text: at
// every point the same code and, where Num_Form_Calc delivers a value, the
// same value to the bit (NaN where it delivers none); a text that does not
// compile gives Num_Form_Calc's fatal code. The formulas are those of the
// differential replay test's generator. The array entry answers as the
// point entry, and the searches as BrentAll.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "formula_generator.h"
#include "same_bits.h"
#include "ostrel.h"

namespace ostrel::test {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct Point {
    double x, y, z;
};

// Points where guards fire and where they do not, signed zeros, the clamps
// of exp, huge and tiny magnitudes, infinities and NaN.
const std::vector<Point> kPoints = {
    {1.0, 2.0, 3.0},      {0.0, 2.0, 3.0},       {-0.0, -0.0, 0.0},       {0.5, -0.5, 0.25},
    {-1.0, 1.0, -2.0},    {2.0, 0.0, -1.0},      {-8.0, 1.0 / 3.0, 3.0},  {709.5, -709.5, 1.5},
    {-800.0, 800.0, 0.0}, {1e300, -1e300, 1e-300}, {kInf, 1.0, -kInf},    {kNaN, 2.0, 3.0},
    {1.0000001, 0.9999999, -1.0000001},
};

// Compares the compiled formula with Num_Form_Calc at every point, then the
// array entry with the point entry; false after the first difference.
bool AnswersAgree(const std::string &text) {
    // The text goes in as code page 932 because Num_Form_Calc below reads the same bytes. One
    // compile serves all the points, so a formula that carried anything over from one evaluation
    // to the next would show up as a difference.
    ostrel_error error{};
    ostrel_formula *formula = ostrel_compile(text.c_str(), OSTREL_TEXT_CP932, &error);
    std::vector<double> xs, ys, zs, pointValues;
    std::vector<int32_t> pointCodes;
    for (const Point &p : kPoints) {
        // A preset that marks "no value delivered": if the bits are unchanged after the call,
        // Num_Form_Calc left the caller's double alone.
        double classic = -98765.4321;
        const int32_t expected = Num_Form_Calc(text.c_str(), p.x, p.y, p.z, &classic);
        const bool delivered = Bits(classic) != Bits(-98765.4321);
        // With no compiled formula there is nothing to evaluate, but the loop goes on: the compile
        // error has to equal Num_Form_Calc's code at each point, so it may not depend on x, y or
        // z.
        if (formula == nullptr) {
            if (error.code != expected) {
                ADD_FAILURE() << "\"" << text << "\": compile " << error.code << ", Num_Form_Calc " << expected;
                return false;
            }
            continue;
        }
        // Preset to a number that is not NaN, so an ostrel_eval that wrote nothing where no value
        // exists fails the comparison with NaN.
        double value = -2.5;
        const int32_t code = ostrel_eval(formula, p.x, p.y, p.z, &value);
        // The two entries differ on purpose where there is no value: Num_Form_Calc leaves
        // -98765.4321 in place, while ostrel_eval has to write NaN. The codes must match in both
        // cases.
        if (code != expected || !SameValue(value, delivered ? classic : kNaN)) {
            ADD_FAILURE() << "\"" << text << "\" at x=" << p.x << " y=" << p.y << " z=" << p.z << ": code " << code
                          << " value " << value << ", Num_Form_Calc " << expected << " " << classic;
            ostrel_free(formula);
            return false;
        }
        // The five vectors grow together, so index i means the same point in the inputs and in the
        // answers that the array entry is checked against.
        xs.push_back(p.x);
        ys.push_back(p.y);
        zs.push_back(p.z);
        pointValues.push_back(value);
        pointCodes.push_back(code);
    }
    // Reached without a formula only when the compile code matched at all points; the array entry
    // has nothing to run.
    if (formula == nullptr) return true;
    // Presets unlike the expected answers, so an element the array entry skipped is noticed. As ys
    // and zs are passed as arrays, the two 0.0 arguments, the fixed y and z, must have no effect.
    std::vector<double> values(xs.size(), -3.5);
    std::vector<int32_t> codes(xs.size(), -1);
    ostrel_eval_array(formula, static_cast<int64_t>(xs.size()), xs.data(), ys.data(), zs.data(), 0.0, 0.0,
                      values.data(), codes.data());
    // The answers are already in the vectors, so the formula can go before the comparison and its
    // early return.
    ostrel_free(formula);
    for (size_t i = 0; i < xs.size(); ++i) {
        if (codes[i] != pointCodes[i] || !SameValue(values[i], pointValues[i])) {
            ADD_FAILURE() << "\"" << text << "\": the array differs from the point at x=" << xs[i];
            return false;
        }
    }
    return true;
}

TEST_F(EngineTest, GeneratedFormulasAnswerAsNumFormCalc) {
    // A constant argument rather than a clock or random device, so a failing formula can be met
    // again on the next run.
    Generator generator(20261217);
    // Stops at the first formula that differs, so the report names one text rather than up to
    // 3000.
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        const std::string formula = generator.Formula();
        if (!AnswersAgree(formula)) break;
    }
}

// The array entry with y and z fixed, and its summary code.
TEST_F(EngineTest, ArrayWithFixedYAndZ) {
    ostrel_formula *formula = ostrel_compile("log(x) + y*z", OSTREL_TEXT_UTF8, nullptr);
    ASSERT_NE(formula, nullptr);
    // Points with and without a logarithm take turns: x=1 gives 0 + 2*3 = 6, while -1 and 0 are
    // out of range. The summary code must report the range error although the first point
    // succeeds.
    const double xs[] = {1.0, -1.0, std::exp(1.0), 0.0};
    double values[4];
    int32_t codes[4];
    EXPECT_EQ(ostrel_eval_array(formula, 4, xs, nullptr, nullptr, 2.0, 3.0, values, codes), OSTREL_LOG_RANGE);
    for (int i = 0; i < 4; ++i) {
        // Starting from NaN makes the delivered flag of AnswersAgree needless: where Num_Form_Calc
        // writes nothing, classic already holds what the array must contain.
        double classic = kNaN;
        EXPECT_EQ(codes[i], Num_Form_Calc("log(x) + y*z", xs[i], 2.0, 3.0, &classic));
        EXPECT_TRUE(SameValue(values[i], classic)) << i;
    }
    // A count of zero succeeds even with null arrays; a negative count or a missing values array
    // is refused.
    EXPECT_EQ(ostrel_eval_array(formula, 0, nullptr, nullptr, nullptr, 0.0, 0.0, nullptr, nullptr), 0);
    EXPECT_EQ(ostrel_eval_array(formula, -1, xs, nullptr, nullptr, 0.0, 0.0, values, codes), OSTREL_BAD_LOOP_COUNT);
    EXPECT_EQ(ostrel_eval_array(formula, 2, xs, nullptr, nullptr, 0.0, 0.0, nullptr, codes), OSTREL_BAD_LOOP_COUNT);
    EXPECT_EQ(ostrel_eval_array(nullptr, 2, xs, nullptr, nullptr, 0.0, 0.0, values, codes), OSTREL_EMPTY_FORMULA);
    double value = 0.0;
    EXPECT_EQ(ostrel_eval(nullptr, 1.0, 2.0, 3.0, &value), OSTREL_EMPTY_FORMULA);
    EXPECT_EQ(ostrel_eval(formula, 1.0, 2.0, 3.0, nullptr), OSTREL_BAD_LOOP_COUNT);
    ostrel_free(formula);
    EXPECT_TRUE(recordedBoxes.empty());
}

// Arrays longer than a chunk and than the blocks the entry hands on, with a
// last block only partly filled: every point as ostrel_eval gives it.
TEST_F(EngineTest, LongArraysAnswerAsPoints) {
    const char *const texts[] = {"log(x)*y + sqrt(z) - 1/(x-1)", "acosh(x)^2 + cot(y)", "x^3-3*x+1"};
    const size_t count = 2500;
    std::vector<double> xs(count), ys(count), zs(count);
    for (size_t i = 0; i < count; ++i) {
        // x runs from -5 to 4.996, passing 0 near i=1250 and 1 near i=1500; y is 0 at each seventh
        // point; z turns negative after i=1000. Points with and without a value therefore mix
        // inside the blocks.
        xs[i] = -5.0 + 0.004 * static_cast<double>(i);
        ys[i] = 0.25 * static_cast<double>(i % 7);
        zs[i] = 1.0 - 0.001 * static_cast<double>(i);
    }
    for (const char *text : texts) {
        ostrel_formula *formula = ostrel_compile(text, OSTREL_TEXT_UTF8, nullptr);
        ASSERT_NE(formula, nullptr) << text;
        std::vector<double> values(count, -3.5);
        std::vector<int32_t> codes(count, -1);
        const int32_t first =
            ostrel_eval_array(formula, static_cast<int64_t>(count), xs.data(), ys.data(), zs.data(), 0.0, 0.0,
                              values.data(), codes.data());
        // The array's return value is the first nonzero code in index order, or 0 if there is
        // none: point codes 0, 5, 9 would give 5.
        int32_t expectedFirst = 0;
        for (size_t i = 0; i < count; ++i) {
            double value = 0.0;
            const int32_t code = ostrel_eval(formula, xs[i], ys[i], zs[i], &value);
            if (expectedFirst == 0) expectedFirst = code;
            ASSERT_EQ(codes[i], code) << text << " at point " << i;
            ASSERT_TRUE(SameValue(values[i], value)) << text << " at point " << i;
        }
        EXPECT_EQ(first, expectedFirst) << text;
        ostrel_free(formula);
    }
}

// ---- Roots ---------------------------------------------------------------

struct RootsRow {
    const char *name;
    const char *formula;
    double xlow, xhigh, y, z;
    // Room in the caller's arrays, not a limit on the count: 0 asks for the count alone, and a
    // negative number is refused.
    int32_t capacity;
};

void PrintTo(const RootsRow &row, std::ostream *os) { *os << row.name; }

// No expected codes or roots stand here, since BrentAll supplies them at run time. The last three
// rows are refusals, where both entries must give the same code.
const RootsRow kRootRows[] = {
    {"Simple", "x^2-2", -3.0, 3.0, 0.0, 0.0, 10},
    {"Touching", "(x-1)^2", -3.0, 3.0, 0.0, 0.0, 10},
    {"WrittenOutTriple", "x^3-3*x^2+3*x-1", -2.0, 3.0, 0.0, 0.0, 10},
    {"WithYAndZ", "sin(x*y)-z", -10.0, 10.0, 2.0, 0.5, 100},
    {"Poles", "tan(x)", -5.0, 5.0, 0.0, 0.0, 10},
    {"DomainEdge", "sqr(x)-0", -1.0, 4.0, 0.0, 0.0, 10},
    {"MoreThanRoom", "sin(x)", -20.0, 20.0, 0.0, 0.0, 3},
    {"OnlyCounted", "cos(x)", -20.0, 20.0, 0.0, 0.0, 0},
    {"NoRoot", "x^2+1", -3.0, 3.0, 0.0, 0.0, 10},
    {"BoundsReversed", "x", 1.0, -1.0, 0.0, 0.0, 10},
    {"BoundsNotFinite", "x", -kInf, 1.0, 0.0, 0.0, 10},
    {"NegativeCapacity", "x", -1.0, 1.0, 0.0, 0.0, -1},
};

class SameRootsTest : public EngineTableTest<RootsRow> {};

TEST_P(SameRootsTest, AsBrentAll) {
    const RootsRow &row = GetParam();
    // At least one element, so data() points at real storage for capacity 0, and -1 is not cast to
    // a huge size. The searches still receive the row's own capacity.
    std::vector<double> classic(static_cast<size_t>(std::max(row.capacity, 1)), 0.0);
    std::vector<int32_t> classicKinds(classic.size(), 0);
    // Both counts start at -1, so they also agree when neither search writes one, and differ when
    // only one does.
    int32_t classicCount = -1;
    const int32_t expected = BrentAll(row.formula, row.xlow, row.xhigh, row.y, row.z, row.capacity, &classicCount,
                                      classic.data(), classicKinds.data());
    // Drops whatever boxes BrentAll showed, so the check at the end speaks for the compiled
    // formula alone.
    recordedBoxes.clear();

    ostrel_formula *formula = ostrel_compile(row.formula, OSTREL_TEXT_UTF8, nullptr);
    ASSERT_NE(formula, nullptr);
    std::vector<double> roots(classic.size(), 0.0);
    std::vector<int32_t> kinds(classic.size(), 0);
    int32_t count = -1;
    EXPECT_EQ(ostrel_roots(formula, row.xlow, row.xhigh, row.y, row.z, row.capacity, &count, roots.data(),
                           kinds.data()),
              expected);
    ostrel_free(formula);
    EXPECT_EQ(count, classicCount);
    // The count can exceed the room: sin(x) has 13 roots from -20 to 20, but MoreThanRoom stores
    // 3. A negative count or capacity makes the loop run zero times.
    for (int32_t i = 0; i < std::min(count, row.capacity); ++i) {
        // Comparing bits also tells 0.0 from -0.0, which == would not.
        EXPECT_EQ(Bits(roots[static_cast<size_t>(i)]), Bits(classic[static_cast<size_t>(i)])) << "root " << i;
        EXPECT_EQ(kinds[static_cast<size_t>(i)], classicKinds[static_cast<size_t>(i)]) << "root " << i;
    }
    EXPECT_TRUE(recordedBoxes.empty()) << "a compiled formula's search shows no box";
}

INSTANTIATE_TEST_SUITE_P(Rows, SameRootsTest, ::testing::ValuesIn(kRootRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::test
