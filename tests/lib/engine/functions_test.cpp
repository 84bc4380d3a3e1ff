// The thirty function names: each value, each guard with its warning and
// fallback, the names that end with 100, and how a name is found in front
// of its parentheses. Rows run through Num_Form_Calc1 with the argument in x.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/function_table.h"
#include "engine_test_support.h"

namespace ostrel::test {
namespace {

// Shorter than a row of the language tests: y and z are fixed at 0, and no box is listed because
// the codes in this table are warnings or 0.
struct FunctionRow {
    const char *name;
    const char *formula;
    double x;
    int code;
    // Must be present in every row, because the test dereferences it without asking first.
    ExpectedValue value;
};

// Prints x as well, since several rows share one formula, such as the five for exp(x), and differ
// in the argument alone.
std::ostream &operator<<(std::ostream &os, const FunctionRow &row) {
    return os << row.formula << " at x = " << row.x;
}

// The value of pi behind acot, not the 3.1416 that a π in the text turns into. At x = 1 the row
// expects 1.570795 - 0.785398, about 0.785397, where a full pi would give 0.785398.
constexpr double kEnginePi = 3.14159;
const double kInf = std::numeric_limits<double>::infinity();

// Guards fall back in different ways. exp(710) is computed at the limit 709 with code 27, log(-2)
// hands back its argument with 25, and acos(3) returns 1.0, the sign of the argument, with 13
// rather than acos(1) = 0. int is silent: out of range, infinite or NaN input gives -2147483648
// with code 0, even for 2147483648.0, while 2147483647.9 still truncates to 2147483647. acoth(2)
// is ln((2+1)/(2-1))/2 = ln(3)/2, and asech(0.5) is acosh(1/0.5) = acosh(2).
const FunctionRow kFunctionRows[] = {
    {"Abs", "abs(x)", -2.5, 0, 2.5},
    {"Exp", "exp(x)", 1.5, 0, std::exp(1.5)},
    {"ExpAt709", "exp(x)", 709, 0, std::exp(709.0)},
    {"ExpAbove709", "exp(x)", 710, 27, std::exp(709.0)},
    {"ExpAtMinus708", "exp(x)", -708, 0, std::exp(-708.0)},
    {"ExpBelowMinus708", "exp(x)", -1000, 28, std::exp(-708.0)},
    {"Log", "log(x)", 10, 0, std::log(10.0)},
    {"LogOfZero", "log(x)", 0, 25, 0.0},
    {"LogOfNegative", "log(x)", -2, 25, -2.0},
    {"Sqr", "sqr(x)", 9, 0, 3.0},
    {"SqrOfNegative", "sqr(x)", -4, 10, 0.0},
    {"Sqrt", "sqrt(x)", 2, 0, std::sqrt(2.0)},
    {"SqrtOfNegative", "sqrt(x)", -4, 10, 0.0},
    {"IntTruncatesTowardZero", "int(x)", -2.5, 0, -2.0},
    {"IntOfPositive", "int(x)", 2.9, 0, 2.0},
    {"IntAtUpperEnd", "int(x)", 2147483647.9, 0, 2147483647.0},
    {"IntAtLowerEnd", "int(x)", -2147483648.9, 0, -2147483648.0},
    {"IntAboveRange", "int(x)", 2147483648.0, 0, -2147483648.0},
    {"IntBelowRange", "int(x)", -2147483649.0, 0, -2147483648.0},
    {"IntOfInfinity", "int(x)", kInf, 0, -2147483648.0},
    {"IntOfNaN", "int(x)", kNaN, 0, -2147483648.0},
    {"Tan", "tan(x)", 0.5, 0, std::tan(0.5)},
    {"Cos", "cos(x)", 0, 0, 1.0},
    {"Sin", "sin(x)", 0, 0, 0.0},
    {"Cot", "cot(x)", 0.5, 0, 1 / std::tan(0.5)},
    {"CotOfZero", "cot(x)", 0, 26, 0.0},
    {"Sec", "sec(x)", 0, 0, 1.0},
    {"SecOfOne", "sec(x)", 1, 0, 1 / std::cos(1.0)},
    {"Atan", "atan(x)", 2, 0, std::atan(2.0)},
    {"Acos", "acos(x)", 0.5, 0, std::acos(0.5)},
    {"AcosBelowMinusOne", "acos(x)", -3, 13, -1.0},
    {"AcosAboveOne", "acos(x)", 3, 13, 1.0},
    {"Asin", "asin(x)", 0.5, 0, std::asin(0.5)},
    {"AsinAboveOne", "asin(x)", 2, 12, 1.0},
    {"AsinOfNaNFlowsThrough", "asin(x)", kNaN, 0, kNaN},
    {"AcotUsesSixDigitPi", "acot(x)", 1, 0, kEnginePi / 2 - std::atan(1.0)},
    {"AcotOfZero", "acot(x)", 0, 0, kEnginePi / 2},
    {"Asec", "asec(x)", 2, 0, std::acos(0.5)},
    {"AsecInsideUnit", "asec(x)", 0.5, 15, 1.0},
    {"AsecNegativeInsideUnit", "asec(x)", -0.5, 15, -1.0},
    {"Cosec", "cosec(x)", 1, 0, 1 / std::sin(1.0)},
    {"CosecOfZero", "cosec(x)", 0, 26, 0.0},
    {"Acosec", "acosec(x)", 2, 0, std::asin(0.5)},
    {"AcosecInsideUnit", "acosec(x)", -0.5, 14, -1.0},
    {"Tanh", "tanh(x)", 0.5, 0, std::tanh(0.5)},
    {"Cosh", "cosh(x)", 2, 0, std::cosh(2.0)},
    {"CoshAbove709", "cosh(x)", 800, 27, std::cosh(709.0)},
    {"Sinh", "sinh(x)", 2, 0, std::sinh(2.0)},
    {"SinhBelowMinus708", "sinh(x)", -800, 28, std::sinh(-708.0)},
    {"Coth", "coth(x)", 2, 0, 1 / std::tanh(2.0)},
    {"CothOfZero", "coth(x)", 0, 26, 0.0},
    {"Sech", "sech(x)", 2, 0, 1 / std::cosh(2.0)},
    {"SechAbove709", "sech(x)", 710, 27, 1 / std::cosh(709.0)},
    {"Atanh", "atanh(x)", 0.5, 0, std::atanh(0.5)},
    {"AtanhOfOne", "atanh(x)", 1, 16, 1.0},
    {"AtanhBelowMinusOne", "atanh(x)", -2, 16, -1.0},
    {"Acosh", "acosh(x)", 2, 0, std::acosh(2.0)},
    {"AcoshBelowOne", "acosh(x)", 0.5, 17, 1.0},
    {"AcoshOfNegative", "acosh(x)", -2, 17, -1.0},
    {"Asinh", "asinh(x)", 1, 0, std::asinh(1.0)},
    {"Acoth", "acoth(x)", 2, 0, std::log(3.0) / 2},
    {"AcothInsideUnit", "acoth(x)", -0.5, 18, -1.0},
    {"Asech", "asech(x)", 0.5, 0, std::acosh(2.0)},
    {"AsechOfOne", "asech(x)", 1, 19, 0.0},
    {"AsechOfZero", "asech(x)", 0, 19, 0.0},
    {"Cosech", "cosech(x)", 1, 0, 1 / std::sinh(1.0)},
    {"CosechOfZero", "cosech(x)", 0, 26, 0.0},
    {"Acosech", "acosech(x)", 1, 0, std::asinh(1.0)},
    {"AcosechOfZero", "acosech(x)", 0, 20, 0.0},
    {"PlainParentheses", "(x+1)", 1, 0, 2.0},
    {"NameBeforeNestedPair", "sin((x))", 1, 0, std::sin(1.0)},
    {"EachNameConsumedWhole", "acosech(x)+cosech(x)", 1, 0, std::asinh(1.0) + 1 / std::sinh(1.0)},
    {"FunctionOfFunction", "sqrt(abs(x))", -16, 0, 4.0},
    {"UpperCaseName", "SQRT(X)", 16, 0, 4.0},
};

class FunctionTest : public EngineTableTest<FunctionRow> {};

TEST_P(FunctionTest, ValueAndWarning) {
    const FunctionRow &row = GetParam();
    double xyzr[4] = {row.x, 0, 0, -12345.0};
    EXPECT_EQ(Num_Form_Calc1(row.formula, xyzr), row.code);
    // The asin row with a NaN argument expects NaN back, which EXPECT_EQ could never confirm.
    ExpectSameValue(xyzr[3], *row.value);
    // Holds for the guarded rows too: a warning reaches the caller through the return code alone.
    EXPECT_TRUE(recordedBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, FunctionTest, ::testing::ValuesIn(kFunctionRows),
                         [](const auto &info) { return std::string(info.param.name); });

// rnd, fix and sgn are names without a function: fatal 100 with its box.
class RejectedNameTest : public EngineTableTest<const char *> {};

TEST_P(RejectedNameTest, EndsWith100) {
    double xyzr[4] = {1, 0, 0, -12345.0};
    EXPECT_EQ(Num_Form_Calc1(GetParam(), xyzr), 100);
    // The sentinel set above must survive, so a rejected name delivers no number.
    EXPECT_EQ(xyzr[3], -12345.0);
    ExpectBoxes(FatalBox(100));
}

// The three names are all three letters long and differ, so the first three characters make a
// valid and unique test name.
INSTANTIATE_TEST_SUITE_P(Names, RejectedNameTest, ::testing::Values("rnd(1)", "fix(1)", "sgn(1)"),
                         [](const auto &info) { return RowName(info.param).substr(0, 3); });

// The lookup reads only the letters directly in front of "(".
struct NameRow {
    const char *formula;
    // Counted from 0, so it equals the number of characters in front: 3 for "sin(x)". It must be
    // at least 1, because the test reads the character before it.
    int16_t position;  // of "("
    // 0 stands for no name found, as in "1+(x)" and "ab(x)".
    int16_t code;
};

class FunctionNameTest : public EngineTableTest<NameRow> {};

TEST_P(FunctionNameTest, FindsCode) {
    const NameRow &row = GetParam();
    // Writes straight into the shared engine state, so the look-up is tested without copying,
    // normalising or evaluating a formula. The size argument keeps the text within the buffer and
    // terminated.
    std::snprintf(engine::engineState.formula, sizeof engine::engineState.formula, "%s", row.formula);
    // The state outlives a single look-up. Clearing the code first keeps one left by an earlier
    // match from passing for the result of this one.
    engine::engineState.functionCode = 0;
    // The last letter of the name picks the look-up: "sinh(x)" has "h" at index 3 and goes to the
    // hyperbolic one, "sin(x)" does not.
    if (row.formula[row.position - 1] == 'h') {
        engine::MatchHyperbolicName(row.position);
    } else {
        engine::MatchFunctionName(row.position);
    }
    EXPECT_EQ(engine::engineState.functionCode, row.code);
}

// The longer name wins over the one it ends with: "asin" gives 17 although "sin" alone gives 11,
// and "cosech" gives 32, not the 26 of "sech". Letters that complete no longer name are passed
// over, so "xsin" is still 11 and "cint" is found as 6.
INSTANTIATE_TEST_SUITE_P(
    Names, FunctionNameTest,
    ::testing::Values(NameRow{"sin(x)", 3, 11}, NameRow{"asin(x)", 4, 17}, NameRow{"xsin(x)", 4, 11},
                      NameRow{"sqrt(x)", 4, 14}, NameRow{"cosec(x)", 5, 20},
                      NameRow{"acosec(x)", 6, 21}, NameRow{"sinh(x)", 4, 24},
                      NameRow{"asinh(x)", 5, 29}, NameRow{"sech(x)", 4, 26},
                      NameRow{"asech(x)", 5, 31}, NameRow{"cosech(x)", 6, 32},
                      NameRow{"acosech(x)", 7, 33}, NameRow{"cint(x)", 4, 6},
                      NameRow{"1+(x)", 2, 0}, NameRow{"ab(x)", 2, 0}),
    [](const auto &info) { return RowName(info.param.formula); });

// ---- The table of functions ------------------------------------------------

// Every name of the table is found before "(" as its code, at the start of
// the formula and after an operator, the way the evaluator asks (the
// hyperbolic look-up for a name ending in "h").
TEST(FunctionTable, EveryNameIsFoundAsItsCode) {
    namespace functions = engine::functions;
    std::vector<functions::FunctionRow> rows(std::begin(functions::kFunctions), std::end(functions::kFunctions));
    // Names without a function have codes of their own and must be found as well, so both tables
    // go into one list.
    rows.insert(rows.end(), std::begin(functions::kNamesWithoutFunction), std::end(functions::kNamesWithoutFunction));
    for (const functions::FunctionRow &row : rows) {
        // The empty prefix puts the name at index 0, with nothing in front of it; the other two
        // put an operator there.
        for (const char *prefix : {"", "2*", "x-"}) {
            const std::string before = prefix;
            const std::string formula = before + row.name + "(x)";
            // All names share one test, so the trace is what tells which formula failed.
            SCOPED_TRACE(formula);
            std::snprintf(engine::engineState.formula, sizeof engine::engineState.formula, "%s", formula.c_str());
            engine::engineState.functionCode = 0;
            // Index of "(", taken from the table's own length and not from the text: for
            // "2*sin(x)" it is 2 + 3 = 5. A wrong length in the table would move it off the
            // parenthesis and make the look-up fail here.
            const auto p = static_cast<int16_t>(before.size() + static_cast<size_t>(row.length));
            if (formula[static_cast<size_t>(p) - 1] == 'h') {
                engine::MatchHyperbolicName(p);
            } else {
                engine::MatchFunctionName(p);
            }
            EXPECT_EQ(engine::engineState.functionCode, row.code);
        }
    }
}

// Normalisation lets every name of the table through: each is a word of the
// formula language's vocabulary.
TEST(FunctionTable, EveryNameIsAVocabularyWord) {
    namespace functions = engine::functions;
    std::vector<functions::FunctionRow> rows(std::begin(functions::kFunctions), std::end(functions::kFunctions));
    rows.insert(rows.end(), std::begin(functions::kNamesWithoutFunction), std::end(functions::kNamesWithoutFunction));
    for (const functions::FunctionRow &row : rows) {
        bool found = false;
        // Compares whole words by content, so "asin" in the vocabulary does not count as "sin".
        for (const auto &word : engine::engineState.vocabulary) found = found || std::string(word) == row.name;
        EXPECT_TRUE(found) << row.name;
    }
}

// The parameter is the engine's own row type and needs its full name, because FunctionRow alone
// means the test's struct above.
class FunctionTableTest : public EngineTableTest<engine::functions::FunctionRow> {};

// Applying a function eats its whole name: name(x)-name(x) is 0 whatever
// the name's length, with a warning at most; a name without a function
// ends with 100.
TEST_P(FunctionTableTest, NameIsEatenWhole) {
    const engine::functions::FunctionRow &row = GetParam();
    // Letters left over from a name would disturb one of the two terms, much as "xsin(1)" yields
    // x, and the difference would no longer be 0.
    const std::string formula = std::string(row.name) + "(x)-" + row.name + "(x)";
    // At 0.5 some functions are outside their domain. asec, for one, warns with 15 and returns
    // 1.0, but does so in both terms, so the difference is still 0. The NaN in the last slot makes
    // the value check fail if nothing is written.
    double xyzr[4] = {0.5, 0, 0, kNaN};
    const int code = Num_Form_Calc1(formula.c_str(), xyzr);
    // Accepts warnings, whose codes lie below the first fatal one.
    EXPECT_LT(code, OSTREL_FIRST_FATAL) << formula;
    EXPECT_EQ(xyzr[3], 0.0) << formula;
}

// Takes its rows from the engine's table itself, so a function added there is tested without a
// change here.
INSTANTIATE_TEST_SUITE_P(Functions, FunctionTableTest, ::testing::ValuesIn(engine::functions::kFunctions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, NamesWithoutFunctionEndWithBadWord) {
    for (const engine::functions::FunctionRow &row : engine::functions::kNamesWithoutFunction) {
        double xyzr[4] = {0.5, 0, 0, kNaN};
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid during the call. The name is added to the message because the loop runs inside one
        // test.
        EXPECT_EQ(Num_Form_Calc1((std::string(row.name) + "(x)").c_str(), xyzr), OSTREL_BAD_WORD) << row.name;
    }
}

}  // namespace
}  // namespace ostrel::test
