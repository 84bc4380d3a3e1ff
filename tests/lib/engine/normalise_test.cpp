// Normalisation: blanks out, π in, lower case, and the vocabulary check.
// Inputs are written in UTF-8 and handed over as code page 932.
#include <cstring>

#include "engine_test_support.h"

namespace ostrel::test {
namespace {

struct NormaliseRow {
    const char *name;
    std::string input;       // code page 932 bytes
    std::string normalised;  // code page 932 bytes
    int code;
};

std::ostream &operator<<(std::ostream &os, const NormaliseRow &row) { return os << row.name; }

const NormaliseRow kNormaliseRows[] = {
    {"BlanksAndCase", "Y - SIN( X + 1 ) - X / 2", "y-sin(x+1)-x/2", 0},
    {"FullWidthBlanks", Cp932("x\u3000+\u3000\u3000y"), "x+y", 0},
    {"PiBecomesNumber", Cp932("π/2"), "3.1416/2", 0},
    {"PiAfterDigitRunsIn", Cp932("2π"), "23.1416", 0},
    {"UpperCasePi", Cp932("Π"), Cp932("Π"), 100},
    {"LongWordsFirst", "acosech(x)+cosech(x)", "acosech(x)+cosech(x)", 0},
    {"SqrtAndSqr", "sqrt(x)+sqr(x)", "sqrt(x)+sqr(x)", 0},
    {"EqualsPasses", "x=1", "x=1", 0},
    {"LetterTPasses", "t*2", "t*2", 0},
    {"CintPasses", "cint(x)", "cint(x)", 0},
    {"CommaPasses", "x,y", "x,y", 0},
    {"PiSpelledOut", "pi", "pi", 100},
    {"LoneQ", "q+x", "q+x", 100},
    {"AtSign", "x@2", "x@2", 100},
    {"FullWidthLetter", Cp932("ｘ+1"), Cp932("ｘ+1"), 100},
    {"LowerCaseUnchanged", "y-sin(x+1)-x/2", "y-sin(x+1)-x/2", 0},
    {"BlanksOnlyBecomeEmpty", "   ", "", 0},
    // 0x81 0x81 is one character ("＝"); the 0x81 0x40 that straddles it and
    // the next byte is no blank.
    {"BlankIsNotFoundAcrossCharacters", "\x81\x81\x40", "\x81\x81\x40", 100},
    // 0x83 0x83 is one character; 0x83 0xCE across it and the next is no π.
    {"PiIsNotFoundAcrossCharacters", "\x83\x83\xCE", "\x83\x83\xCE", 100},
    // 0x83 0x40 ("ァ") then a real π: the π is still found.
    {"PiAfterTwoByteCharacter", "\x83\x40\x83\xCE", "\x83\x40" "3.1416", 100},
    // 0x83 0x41 ("ア"): its trail byte is no upper-case letter.
    {"TrailByteIsNoLetter", Cp932("ア"), "\x83\x41", 100},
    {"LeadByteAtEnd", "x\x83", "x\x83", 100},
};

class NormaliseTest : public EngineTableTest<NormaliseRow> {};

TEST_P(NormaliseTest, TextAndCode) {
    const NormaliseRow &row = GetParam();
    engine::CopyFormula(row.input.c_str());
    engine::NormaliseFormula();
    const engine::EngineState &st = engine::engineState;
    EXPECT_EQ(st.returnCode, row.code);
    EXPECT_EQ(std::string(st.formula), row.normalised);
    ASSERT_EQ(st.length, static_cast<int16_t>(row.normalised.size()));
    EXPECT_EQ(std::string(st.workText, static_cast<size_t>(st.length)), row.normalised);
}

INSTANTIATE_TEST_SUITE_P(Rows, NormaliseTest, ::testing::ValuesIn(kNormaliseRows),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::test
