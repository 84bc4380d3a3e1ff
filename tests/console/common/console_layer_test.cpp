// The console layer on memory streams: reading entries and equations within
// their limits, the menu choice's conversion, and how clearing and indents
// show on a terminal and through a pipe.
#include <ostream>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "console.h"
#include "numberformat.h"
#include "texts.h"

namespace zerkon::console {
namespace {

// A console whose input is the given text and whose output is kept.
class ConsoleCapture {
public:
    // The input goes through a temporary file, so the console reads a real stream with a true end
    // of input. The terminal flag is simply handed to the console, which lets a test pick terminal
    // behaviour without having a terminal.
    explicit ConsoleCapture(const std::string &input, bool terminal = false) {
        in_ = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), in_);
        // Writing left the position at the end of the file; without the rewind the first read
        // would already meet the end of input.
        std::rewind(in_);
        // The stream keeps the addresses of buffer_ and size_ and rewrites both members as the
        // text grows, so they must stay in place for as long as out_ is open.
        out_ = open_memstream(&buffer_, &size_);
        console_ = Console{in_, out_, terminal};
    }
    ~ConsoleCapture() {
        std::fclose(in_);
        // Closing the stream may still move or fill the buffer, so it has to come before the free.
        // The buffer belongs to the caller of open_memstream, and fclose does not release it.
        std::fclose(out_);
        std::free(buffer_);
    }
    // A copy would close both streams and free the buffer a second time, while the stream went on
    // updating the members of the first object.
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const Console &Get() const { return console_; }
    std::string Output() {
        // buffer_ and size_ are only up to date after a flush or a close. The returned text is
        // everything written since construction, not just what is new since the last call.
        std::fflush(out_);
        return std::string(buffer_, size_);
    }

private:
    std::FILE *in_ = nullptr;
    std::FILE *out_ = nullptr;
    char *buffer_ = nullptr;
    size_t size_ = 0;
    Console console_{};
};

// ---- Menu choice ---------------------------------------------------------

struct ChoiceRow {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores.
    const char *name;
    const char *entry;
    std::int32_t choice;
};

// Test listings name the row, not its bytes.
void PrintTo(const ChoiceRow &row, std::ostream *os) { *os << row.name; }

class MenuChoiceTest : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(MenuChoiceTest, TruncatesAndTakesTheLowSixteenBits) {
    EXPECT_EQ(MenuChoice(GetParam().entry), GetParam().choice);
}

// The number is cut toward zero and its low sixteen bits are read as a signed value: 65538 is
// 0x10002 and gives 2, while 32768 is 0x8000 and gives -32768. A huge entry is first held at the
// largest integer, whose low bits are all ones, hence -1; the smallest integer has low bits of
// zero, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, MenuChoiceTest,
    ::testing::Values(ChoiceRow{"Plain", "3", 3},
                      ChoiceRow{"FractionTruncated", "2.9", 2},
                      ChoiceRow{"BlanksAndSign", "  +4", 4},
                      ChoiceRow{"Exponent", "0.1e1", 1},
                      ChoiceRow{"TextAfterNumber", "1abc", 1},
                      ChoiceRow{"HexadecimalReadsAsItsZero", "0x3", 0},
                      ChoiceRow{"HexadecimalTwo", "0x2", 0},
                      ChoiceRow{"NegativeTowardZero", "-0.9", 0},
                      ChoiceRow{"Negative", "-3", -3},
                      ChoiceRow{"Text", "abc", 0},
                      ChoiceRow{"Empty", "", 0},
                      ChoiceRow{"LowBitsOf65538", "65538", 2},
                      ChoiceRow{"LowBitsOfNegative", "-65535", 1},
                      ChoiceRow{"SignOfLowBits", "32768", -32768},
                      ChoiceRow{"HugeSaturates", "1e300", -1},
                      ChoiceRow{"HugeNegativeSaturates", "-1e300", 0},
                      ChoiceRow{"InfinityIsText", "inf", 0},
                      ChoiceRow{"NotANumber", "nan", 0},
                      ChoiceRow{"PointThenDigit", ".3e1", 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EntryNumberTest, ConvertsTheLongestNumberPrefix) {
    EXPECT_EQ(EntryNumber("-1e-5"), -1e-5);
    EXPECT_EQ(EntryNumber(" 2.5x"), 2.5);
    EXPECT_EQ(EntryNumber("abc"), 0.0);
    EXPECT_EQ(EntryNumber(""), 0.0);
}

struct NumberRow {
    const char *name;
    const char *entry;
    // Compared with ==, under which -0.0 equals 0.0, so the rows do not check the sign of a zero.
    double value;
};

void PrintTo(const NumberRow &row, std::ostream *os) { *os << row.name; }

class EntryNumberRowTest : public ::testing::TestWithParam<NumberRow> {};

// Only decimal notation is a number; whatever else the C library would read
// gives the value of its decimal prefix.
TEST_P(EntryNumberRowTest, ReadsDecimalNotationOnly) {
    EXPECT_EQ(EntryNumber(GetParam().entry), GetParam().value);
}

// An exponent counts only when digits follow it, so "2e+x" stops after the 2. A point needs a
// digit on at least one side: "3." is 3, but "." and ".e1" are 0. The word "inf" gives 0, yet
// decimal digits that overflow, as in 1e999, do give infinity.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryNumberRowTest,
    ::testing::Values(NumberRow{"Hexadecimal", "0x10", 0.0},
                      NumberRow{"HexadecimalNegative", "-0x10", -0.0},
                      NumberRow{"HexadecimalFloat", "0x1p3", 0.0},
                      NumberRow{"Infinity", "inf", 0.0},
                      NumberRow{"InfinityWord", "infinity", 0.0},
                      NumberRow{"InfinitySigned", "-INF", 0.0},
                      NumberRow{"NotANumber", "nan", 0.0},
                      NumberRow{"NotANumberWithPayload", "nan(1)", 0.0},
                      NumberRow{"BlanksAndTab", " \t+7", 7.0},
                      NumberRow{"PointFirst", "-.5", -0.5},
                      NumberRow{"PointLast", "3.", 3.0},
                      NumberRow{"PointAlone", ".", 0.0},
                      NumberRow{"SignAlone", "-", 0.0},
                      NumberRow{"PointThenExponent", ".e1", 0.0},
                      NumberRow{"ExponentWithoutDigits", "2e", 2.0},
                      NumberRow{"ExponentSignWithoutDigits", "2e+x", 2.0},
                      NumberRow{"ExponentCapital", "1.5E2", 150.0},
                      NumberRow{"ExponentNegative", "25e-1", 2.5},
                      NumberRow{"DecimalComma", "1,5", 1.0},
                      NumberRow{"Overflow", "1e999", HUGE_VAL}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Reading lines ---------------------------------------------------------

TEST(ReadLineTest, StoresAtMostTheBufferAndDiscardsTheRestOfTheLine) {
    const std::string longLine(48, 'a');
    // The line has 50 characters, one more than fits beside the terminating null. The "c" must
    // vanish with its newline, or the second read would return it instead of "next".
    ConsoleCapture capture(longLine + "bc\nnext\n");
    char entry[kEntryCapacity];
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), longLine + "b");  // 49 bytes kept
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), "next");
    EXPECT_FALSE(ReadLine(capture.Get(), entry, sizeof entry));
    // A failed read also empties the buffer, so the "next" of the read before cannot be mistaken
    // for a new entry.
    EXPECT_EQ(std::string(entry), "");
}

TEST(ReadLineTest, EmptyLinesAndALastLineWithoutNewline) {
    ConsoleCapture capture("\nlast");
    char entry[kEntryCapacity];
    // An empty line succeeds with an empty entry; only the return value tells it from the end of
    // input.
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), "");
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), "last");
    EXPECT_FALSE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_FALSE(ReadCharacter(capture.Get()));
}

TEST(ReadLineTest, ReadCharacterLeavesTheRestForTheNextLine) {
    ConsoleCapture capture("12\n");
    char entry[kEntryCapacity];
    ASSERT_TRUE(ReadCharacter(capture.Get()));
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), "2");
}

// ---- Reading equations -----------------------------------------------------

struct EquationRow {
    const char *name;
    std::string typed;  // UTF-8, without the newline
    std::string cp932;  // what the equation buffer must hold
};

// Test listings name the row, not its bytes.
void PrintTo(const EquationRow &row, std::ostream *os) { *os << row.name; }

class ReadEquationTest : public ::testing::TestWithParam<EquationRow> {};

TEST_P(ReadEquationTest, StoresTheCodePage932Form) {
    // The extra line shows where reading stopped: it comes back whole only if the equation's line
    // was consumed up to its newline and no further.
    ConsoleCapture capture(GetParam().typed + "\nnext\n");
    char equation[kEquationCapacity];
    ASSERT_TRUE(ReadEquation(capture.Get(), equation, sizeof equation));
    EXPECT_EQ(std::string(equation), GetParam().cp932);
    char entry[kEntryCapacity];
    ASSERT_TRUE(ReadLine(capture.Get(), entry, sizeof entry));
    EXPECT_EQ(std::string(entry), "next") << "the rest of the line must be discarded";
}

// The limit is 999 bytes of the converted text, not of the typed one. After 998 x's, the two bytes
// of π would make 1000, so π is dropped whole and 998 remain. A character without a converted form
// yields one question mark per UTF-8 byte, four for the one here.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadEquationTest,
    ::testing::Values(
        EquationRow{"Ascii", "x^3-3*x+1", "x^3-3*x+1"},
        EquationRow{"PiAndFullWidthBlank", "2*x-π　", "2*x-\x83\xCE\x81\x40"},
        EquationRow{"NoCodePage932FormGivesQuestionMarks", "x-\xF0\x9F\x98\x80", "x-????"},
        EquationRow{"Empty", "", ""},
        EquationRow{"ExactlyFull", std::string(999, 'x'), std::string(999, 'x')},
        EquationRow{"LongerCutAtTheLimit", std::string(1500, 'x'), std::string(999, 'x')},
        EquationRow{"DoubleByteCharacterNotSplit", std::string(998, 'x') + "π",
                    std::string(998, 'x')},
        EquationRow{"FarBeyondTheLimit", std::string(2000, 'x') + "πππ", std::string(999, 'x')}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReadEquationTest, EndOfInputLeavesAnEmptyEquation) {
    ConsoleCapture capture("");
    // Filled beforehand, so that the check below proves the buffer was emptied and not merely left
    // alone.
    char equation[kEquationCapacity] = "x";
    EXPECT_FALSE(ReadEquation(capture.Get(), equation, sizeof equation));
    EXPECT_EQ(std::string(equation), "");
}

struct PrefixRow {
    const char *name;
    std::string cp932;
    // In bytes, like the length below.
    size_t limit;
    size_t length;
};

// Test listings name the row, not its bytes.
void PrintTo(const PrefixRow &row, std::ostream *os) { *os << row.name; }

class Cp932PrefixTest : public ::testing::TestWithParam<PrefixRow> {};

TEST_P(Cp932PrefixTest, NeverEndsInsideACharacter) {
    EXPECT_EQ(Cp932PrefixLength(GetParam().cp932, GetParam().limit), GetParam().length);
}

// With "ab" and a pair under a limit of 3, the pair would end at byte 4, so the prefix stops at 2.
// A lead byte with nothing after it counts as one byte. The literal "\x5C" "a" is split because a
// hexadecimal escape would otherwise take the "a" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932PrefixTest,
    ::testing::Values(PrefixRow{"ShorterThanLimit", "ab", 5, 2},
                      PrefixRow{"SingleBytesCut", "abcdef", 4, 4},
                      PrefixRow{"PairFitsExactly", "a\x83\xCE", 3, 3},
                      PrefixRow{"PairWouldBeSplit", "ab\x83\xCE", 3, 2},
                      // 0x5C after a lead byte is a trail byte, not a character.
                      PrefixRow{"TrailByteLooksAscii", "\x95\x5C" "a", 1, 0},
                      PrefixRow{"HalfWidthKatakanaIsOneByte", "\xB1\xB2", 1, 1},
                      PrefixRow{"LoneLeadByteAtTheEnd", "a\x83", 5, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Output ----------------------------------------------------------------

TEST(OutputTest, ThroughAPipeFormFeedsAndNoClearing) {
    // The three form feeds expected below all come from the indent; clearing adds nothing.
    ConsoleCapture capture("", false);
    ClearScreen(capture.Get());
    Indent(capture.Get(), 3);
    WriteLine(capture.Get(), texts::kAskEquation);
    EXPECT_EQ(capture.Output(), "\f\f\f方程式を入力して下さい\n");
}

TEST(OutputTest, OnATerminalBlanksAndAnAnsiClear) {
    // Output still goes to memory, so the flag alone switches to the escape sequences, which move
    // the cursor home and then erase the screen.
    ConsoleCapture capture("", true);
    ClearScreen(capture.Get());
    Indent(capture.Get(), 3);
    WriteLine(capture.Get(), texts::kAskEquation);
    EXPECT_EQ(capture.Output(), "\x1b[H\x1b[2J   方程式を入力して下さい\n");
}

TEST(OutputTest, NumbersInTheConsoleNotation) {
    ConsoleCapture capture("");
    // Six significant digits with trailing zeros dropped, and an exponent of at least three
    // digits: 2e6 becomes 2e+006, while -1.5e-300 already has three.
    for (double value : {1e-6, 2e6, -10.0, 0.1, 1.0 / 3.0, -1.5e-300}) {
        WriteNumber(capture.Get(), value);
        Write(capture.Get(), " ");
    }
    WriteInteger(capture.Get(), -109);
    EXPECT_EQ(capture.Output(), "1e-006 2e+006 -10 0.1 0.333333 -1.5e-300 -109");
}

}  // namespace
}  // namespace zerkon::console
