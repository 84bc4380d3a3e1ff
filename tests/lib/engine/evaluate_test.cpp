// The formula language end to end: order of evaluation, signs, the "$" run
// look-ups, negative bases and the evaluator's errors. Every row runs
// through Num_Form_Calc1, which delivers the value with code 0 or a warning
// and shows only fatal boxes.
#include <cmath>

#include "engine_test_support.h"

namespace ostrel::test {
namespace {

// One row holds the formula, the values of x, y and z, and the three outcomes checked after the
// call. A fatal row carries kNoValue together with a box; a warning row still carries a value, as
// "1/0" does with code 26 and 1000000.0.
struct LanguageRow {
    const char *name;
    const char *formula;
    double x, y, z;
    int code;
    ExpectedValue value;
    ExpectedBox box;
};

// GoogleTest prints a failing parameter through this operator, which it finds because it sits in
// the same namespace as the row type. Without it the report would show the raw bytes of the
// struct.
std::ostream &operator<<(std::ostream &os, const LanguageRow &row) { return os << row.formula; }

// Put in the result slot before the call. No row expects this number, so finding it afterwards
// means that the evaluator wrote nothing there.
constexpr double kUntouched = -12345.0;

// "2^3^2" groups from the left: 8^2 = 64, where the other grouping gives 512. A zero division
// yields the dividend times 1000000, so "2/0+6/3" is 2000000 + 2. "2π" becomes the text "23.1416",
// because no product is put between digit and constant. In "1/0+sqrt(-1)" the pair is worked out
// first and sets 10, then the division replaces that code with 26. The row for (-8)^1.5 expects
// NaN.
const LanguageRow kLanguageRows[] = {
    {"SampleFormula", "y-sin(x+1)-x/2", 1, 2, 3, 0, 2 - std::sin(2.0) - 0.5, kNoBox},
    {"PowerIsLeftAssociative", "2^3^2", 1, 2, 3, 0, 64.0, kNoBox},
    {"LeadingSignAfterPower", "-2^2", 1, 2, 3, 0, -4.0, kNoBox},
    {"LeadingSignAfterProduct", "-x*y", 4, 5, 0, 0, -20.0, kNoBox},
    {"SignBelongsToExponent", "2^-1", 1, 2, 3, 0, 0.5, kNoBox},
    {"NegativeExponent", "2^-3", 1, 2, 3, 0, 0.125, kNoBox},
    {"PlusSignedExponent", "2^+3", 1, 2, 3, 0, 8.0, kNoBox},
    {"ProductsBeforeSums", "1+2*3-8/4", 1, 2, 3, 0, 5.0, kNoBox},
    {"DivisionLeftToRight", "8/4/2", 1, 2, 3, 0, 1.0, kNoBox},
    {"SubtractionLeftToRight", "10-3-2", 1, 2, 3, 0, 5.0, kNoBox},
    {"Variables", "x*100+y*10+z", 1, 2, 3, 0, 123.0, kNoBox},
    {"NestedParentheses", "((x+1)*(y+1))^2", 1, 2, 3, 0, 36.0, kNoBox},
    {"SiblingsOfDifferentLevels", "sin((x))+(y)", 1, 2, 3, 0, std::sin(1.0) + 2.0, kNoBox},
    {"CubeRootOfNegativeBase", "(-8)^(1/3)", 1, 2, 3, 0, 2.0, kNoBox},
    {"SquareOfNegativeBase", "(-2)^2", 1, 2, 3, 0, 4.0, kNoBox},
    {"NegativeBaseLargeFraction", "(-8)^1.5", 1, 2, 3, 0, std::pow(-8.0, 1.5), kNoBox},
    {"NegativeBaseSmallNegativeExponent", "(-4)^-0.5", 1, 2, 3, 0, 0.5, kNoBox},
    {"SignInParentheses", "2*(-3)", 1, 2, 3, 0, -6.0, kNoBox},
    {"DoubleNegationInParentheses", "-(-x)", 7, 2, 3, 0, 7.0, kNoBox},
    {"LiteralWithPoints", "1.25+.5+2.", 1, 2, 3, 0, 3.75, kNoBox},
    {"SecondPointEndsLiteral", "1.2.3+0", 1, 2, 3, 0, 1.2, kNoBox},
    {"LonePointOnTheRight", "2+.", 1, 2, 3, 0, 2.0, kNoBox},
    {"NoImplicitProduct", "2x", 5, 2, 3, 0, 2.0, kNoBox},
    {"AdjacentPairsFindNoValue", "(x)(y)", 5, 2, 3, 0, 0.0, kNoBox},
    {"LettersBeforeNameStayOperand", "xsin(1)", 5, 2, 3, 0, 5.0, kNoBox},
    {"UnconsumedCharactersIgnored", "x=1", 5, 2, 3, 0, 5.0, kNoBox},
    {"PiRunsIntoPrecedingDigit", "2π", 1, 2, 3, 0, 23.1416, kNoBox},
    {"PiAsNumber", "π/2", 1, 2, 3, 0, 3.1416 / 2, kNoBox},
    {"DivisionByZeroWarns", "1/0", 1, 2, 3, 26, 1000000.0, kNoBox},
    {"OnlyTheZeroDivisionUsesFallback", "2/0+6/3", 1, 2, 3, 26, 2000002.0, kNoBox},
    {"WarningDoesNotStopFunction", "log(1/0)", 1, 2, 3, 26, std::log(1000000.0), kNoBox},
    {"LastWarningWins", "sqrt(-1)+(1/0)", 1, 2, 3, 26, 1000000.0, kNoBox},
    {"LastWarningWinsOtherOrder", "(1/0)+sqrt(-1)", 1, 2, 3, 10, 1000000.0, kNoBox},
    {"PairsBeforeTheRest", "1/0+sqrt(-1)", 1, 2, 3, 26, 1000000.0, kNoBox},
    {"SignAfterProduct", "2*-3", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"TwoLeadingSigns", "--x", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"ProductAtStart", "*2", 1, 2, 3, 105, kNoValue, FatalBox(105)},
    {"PowerAtStart", "^2", 1, 2, 3, 105, kNoValue, FatalBox(105)},
    {"ProductAtStartOfPair", "(/2)", 1, 2, 3, 105, kNoValue, FatalBox(105)},
    {"SignAfterPowerAtEnd", "2^-", 1, 2, 3, 105, kNoValue, FatalBox(105)},
    {"TwoSignsAfterPower", "2^--3", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"TwoSignsAfterPowerInPair", "(2^+-3)+1", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"SumWithoutRightOperand", "2+", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"PowerWithoutRightOperand", "2^", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"PointBeforeOperator", "2.*3", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"LetterTIsNoVariable", "t*2", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"LetterRIsNoVariable", "r+1", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"LetterSIsNoVariable", "s/2", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"CintIsIntWithStrayLetter", "cint(x)", 1, 2, 3, 106, kNoValue, FatalBox(106)},
    {"ErrorInsidePairStops", "(x*)+1", 1, 2, 3, 106, kNoValue, FatalBox(106)},
};

class LanguageTest : public EngineTableTest<LanguageRow> {};

TEST_P(LanguageTest, CodeValueAndBox) {
    const LanguageRow &row = GetParam();
    // π is the one character in the table outside ASCII. In code page 932 it is the two bytes 83
    // CE, so the text is converted before the engine sees it.
    std::string formula = Cp932(row.formula);
    // Slots 0 to 2 pass the variables in, and slot 3 receives the result.
    double xyzr[4] = {row.x, row.y, row.z, kUntouched};
    EXPECT_EQ(Num_Form_Calc1(formula.c_str(), xyzr), row.code);
    // This asks whether the row has a value, not whether the value is nonzero: "(x)(y)" expects
    // 0.0 and still takes this branch.
    if (row.value) {
        // A plain EXPECT_EQ would fail on the NaN row, since NaN is unequal even to itself.
        ExpectSameValue(xyzr[3], *row.value);
    } else {
        EXPECT_EQ(xyzr[3], kUntouched);
    }
    ExpectBoxes(row.box);
}

// Test names may hold only letters, digits and underscores and must be unique in the suite, so the
// row's name serves here and not its formula.
INSTANTIATE_TEST_SUITE_P(Rows, LanguageTest, ::testing::ValuesIn(kLanguageRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The evaluation consumes the whole text: every character becomes "$".
TEST_F(EngineTest, EvaluationLeavesOnlyDollarsInFormula) {
    double xyzr[4] = {1, 2, 3, 0};
    ASSERT_EQ(Num_Form_Calc1("y-sin(x+1)-x/2", xyzr), 0);
    // One "$" for each of the 14 characters of the formula, the function name and the parentheses
    // included.
    EXPECT_STREQ(engine::engineState.formula, "$$$$$$$$$$$$$$");
}

// A fatal code inside a pair leaves result at 0.
TEST_F(EngineTest, FatalCodeInsidePairLeavesResultZero) {
    double xyzr[4] = {1, 2, 3, 0};
    // The pair is evaluated first and stops at the sign after "*", so the 5 outside is never
    // added.
    ASSERT_EQ(Num_Form_Calc1("(2*-3)+5", xyzr), 106);
    EXPECT_EQ(engine::engineState.result, 0.0);
}

}  // namespace
}  // namespace ostrel::test
