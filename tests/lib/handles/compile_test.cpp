// ostrel_compile's errors: the code, the message in the language asked for,
// and the place in the caller's own text (UTF-8 or code page 932) that the
// code is about, counted before blanks are removed, π is spelled out,
// letters are lowered or the text is converted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "ostrel.h"

namespace ostrel::test {
namespace {

struct ErrorRow {
    const char *name;
    std::string text;  // UTF-8
    int32_t code;
    int32_t offset;  // -1: no place
    int32_t length;
};

void PrintTo(const ErrorRow &row, std::ostream *os) { *os << row.name; }

ostrel_error Compile(const std::string &text, int32_t encoding, int32_t language, ostrel_formula **formula) {
    ostrel_error error;
    std::memset(&error, 0x5A, sizeof error);
    error.language = language;
    *formula = ostrel_compile(text.c_str(), encoding, &error);
    return error;
}

// The caller's bytes that the error points at.
std::string Pointed(const std::string &text, const ostrel_error &error) {
    if (error.offset < 0) return "";
    return text.substr(static_cast<size_t>(error.offset), static_cast<size_t>(error.length));
}

const ErrorRow kErrors[] = {
    {"Empty", "", OSTREL_EMPTY_FORMULA, -1, 0},
    {"OnlyBlanks", "   ", OSTREL_EMPTY_PARENTHESES, -1, 0},
    {"UnknownLetter", "x+q", OSTREL_BAD_WORD, 2, 1},
    {"UnknownAfterBlanks", "  x  +  q", OSTREL_BAD_WORD, 8, 1},
    {"UnknownAfterFullWidthBlank", "x\u3000+\u3000w", OSTREL_BAD_WORD, 8, 1},
    {"UnknownAfterPi", "\u03C0*x+#", OSTREL_BAD_WORD, 5, 1},
    {"UnknownCapital", "SIN(X)+Q", OSTREL_BAD_WORD, 7, 1},
    {"JapaneseCharacter", "x+\u3042", OSTREL_BAD_WORD, 2, 3},
    {"NoCodePage932Form", "x+\u00E9", OSTREL_BAD_WORD, 2, 2},
    {"InvalidUtf8", "x+\xFF", OSTREL_BAD_WORD, 2, 1},
    {"UnknownWordInFunctionName", "sine(x)", OSTREL_BAD_WORD, 3, 1},
    {"ClosingWithoutOpening", "x + 1) * (2", OSTREL_MISSING_OPENING, 5, 1},
    {"OpeningNeverClosed", "sin (x + 1", OSTREL_MISSING_CLOSING, 4, 1},
    {"EmptyParentheses", "x * ( )", OSTREL_EMPTY_PARENTHESES, 4, 3},
    {"OperatorWithoutLeftOperand", "x+( * 2)", OSTREL_MISPLACED_OPERATOR, 4, 1},
    {"SignWithNothingAfter", "2^-", OSTREL_MISPLACED_OPERATOR, 2, 1},
    {"OperandMissingAtEnd", "x +", OSTREL_BAD_OPERAND, 2, 1},
    {"TwoSignsAfterPower", "2 ^ - - 3", OSTREL_BAD_OPERAND, 6, 1},
    {"FunctionOutsideTheLanguage", "x + rnd(2)", OSTREL_BAD_WORD, 4, 3},
    {"FunctionOutsideTheLanguageCapitals", " FIX (x)", OSTREL_BAD_WORD, 1, 3},
    {"LiteralTooLong", "x+" + std::string(44, '1'), OSTREL_LITERAL_TOO_LONG, 2, 44},
    {"TooLong", std::string(1000, '1'), OSTREL_FORMULA_TOO_LONG, -1, 0},
};

class CompileErrorTest : public EngineTableTest<ErrorRow> {};

TEST_P(CompileErrorTest, CodePlaceAndMessage) {
    const ErrorRow &row = GetParam();
    ostrel_formula *formula = nullptr;
    const ostrel_error error = Compile(row.text, OSTREL_TEXT_UTF8, OSTREL_LANGUAGE_ENGLISH, &formula);
    EXPECT_EQ(formula, nullptr);
    EXPECT_EQ(error.code, row.code);
    EXPECT_EQ(error.offset, row.offset) << "points at \"" << Pointed(row.text, error) << "\"";
    EXPECT_EQ(error.length, row.length);
    EXPECT_STREQ(error.message, ostrel_code_message(row.code, OSTREL_LANGUAGE_ENGLISH));
    // The classic entry agrees on the code, and compiling showed no box.
    if (row.code != OSTREL_EMPTY_FORMULA) {
        double value = 0.0;
        recordedBoxes.clear();
        EXPECT_EQ(Num_Form_Calc(Cp932(row.text).c_str(), 1.0, 2.0, 3.0, &value), row.code);
    }
    ostrel_free(formula);
}

INSTANTIATE_TEST_SUITE_P(Rows, CompileErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// The rows whose text has a code page 932 spelling of the same length in
// characters.
std::vector<ErrorRow> RowsInCodePage932() {
    std::vector<ErrorRow> rows;
    for (const ErrorRow &row : kErrors) {
        const bool spelled = row.code != OSTREL_FORMULA_TOO_LONG && row.text.find('\xFF') == std::string::npos &&
                             row.text.find("\u00E9") == std::string::npos;
        if (spelled) rows.push_back(row);
    }
    return rows;
}

class CompileErrorInCodePage932Test : public EngineTableTest<ErrorRow> {};

// The same places when the caller's text is code page 932: a two-byte
// character counts two bytes, a blank of full width too.
TEST_P(CompileErrorInCodePage932Test, SamePlaces) {
    const ErrorRow &row = GetParam();
    const std::string cp932 = Cp932(row.text);
    ostrel_formula *formula = nullptr;
    const ostrel_error inUtf8 = Compile(row.text, OSTREL_TEXT_UTF8, OSTREL_LANGUAGE_ENGLISH, &formula);
    const ostrel_error error = Compile(cp932, OSTREL_TEXT_CP932, OSTREL_LANGUAGE_ENGLISH, &formula);
    EXPECT_EQ(formula, nullptr);
    EXPECT_EQ(error.code, row.code);
    EXPECT_EQ(error.offset < 0, inUtf8.offset < 0);
    EXPECT_EQ(Pointed(cp932, error), Cp932(Pointed(row.text, inUtf8)));
    EXPECT_TRUE(recordedBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CompileErrorInCodePage932Test, ::testing::ValuesIn(RowsInCodePage932()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, MessagesInEitherLanguage) {
    ostrel_formula *formula = nullptr;
    const ostrel_error japanese = Compile("x+", OSTREL_TEXT_UTF8, OSTREL_LANGUAGE_JAPANESE, &formula);
    EXPECT_STREQ(japanese.message, ostrel_code_message(OSTREL_BAD_OPERAND, OSTREL_LANGUAGE_JAPANESE));
    const ostrel_error english = Compile("x+", OSTREL_TEXT_UTF8, OSTREL_LANGUAGE_ENGLISH, &formula);
    EXPECT_STREQ(english.message, ostrel_code_message(OSTREL_BAD_OPERAND, OSTREL_LANGUAGE_ENGLISH));
    // A language the library does not have gives the English text.
    const ostrel_error other = Compile("x+", OSTREL_TEXT_UTF8, 7, &formula);
    EXPECT_STREQ(other.message, english.message);
}

TEST_F(EngineTest, SuccessFillsTheErrorAndCompilesUtf8AndCodePage932Alike) {
    ostrel_formula *utf8 = nullptr;
    const ostrel_error error = Compile("\u03C0 * X\u3000+ 1", OSTREL_TEXT_UTF8, OSTREL_LANGUAGE_ENGLISH, &utf8);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.offset, -1);
    EXPECT_EQ(error.length, 0);
    ostrel_formula *cp932 = nullptr;
    Compile(Cp932("\u03C0 * X\u3000+ 1"), OSTREL_TEXT_CP932, 0, &cp932);
    ASSERT_NE(cp932, nullptr);
    double a = 0.0;
    double b = 0.0;
    EXPECT_EQ(ostrel_eval(utf8, 2.0, 0.0, 0.0, &a), 0);
    EXPECT_EQ(ostrel_eval(cp932, 2.0, 0.0, 0.0, &b), 0);
    EXPECT_EQ(a, 3.1416 * 2.0 + 1.0);
    EXPECT_EQ(a, b);
    ostrel_free(utf8);
    ostrel_free(cp932);
    // No error struct is needed.
    ostrel_formula *quiet = ostrel_compile("x)", OSTREL_TEXT_UTF8, nullptr);
    EXPECT_EQ(quiet, nullptr);
    EXPECT_EQ(ostrel_compile(nullptr, OSTREL_TEXT_UTF8, nullptr), nullptr);
    EXPECT_TRUE(recordedBoxes.empty());
}

// Compiling uses the engine's record and leaves the classic entries'
// cache as though nothing had been cached: their next call compiles its own
// formula again and answers for it, not for the compiled one.
TEST_F(EngineTest, ClassicEntriesAnswerForTheirOwnFormulaAfterACompile) {
    double value = 0.0;
    ASSERT_EQ(Num_Form_Calc("x*2", 3.0, 0.0, 0.0, &value), 0);
    ostrel_formula *formula = ostrel_compile("x*5", OSTREL_TEXT_UTF8, nullptr);
    ASSERT_NE(formula, nullptr);
    ASSERT_EQ(Num_Form_Calc("x*2", 4.0, 0.0, 0.0, &value), 0);
    EXPECT_EQ(value, 8.0);
    ASSERT_EQ(ostrel_eval(formula, 4.0, 0.0, 0.0, &value), 0);
    EXPECT_EQ(value, 20.0);
    ostrel_free(formula);
    ostrel_free(nullptr);
}

}  // namespace
}  // namespace ostrel::test
