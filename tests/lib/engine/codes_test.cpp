// The table of return codes: its rows agree with one another and with the
// box, the exported queries answer from it, and the README's table of codes
// is the table's.
#include <fstream>
#include <set>
#include <sstream>

#include "engine/codes.h"
#include "engine_test_support.h"

namespace ostrel::test {
namespace {

using engine::CodeClass;
using engine::CodeRow;

// What the queries answer for a code, as a caller reads it.
struct QueryCase {
    const char *label;
    int32_t code;
    const char *name;      // nullptr: unknown
    const char *japanese;  // UTF-8, no leading blanks
    const char *english;
};

// GoogleTest prints a failing parameter through this operator, so a report shows the row's label
// instead of the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const QueryCase &c) { return os << c.label; }

// The rows sit at the edges as well as inside: the lowest code, the last one (125) with 126 after
// it, unused numbers such as 23, and 99 just below the fatal range. The last row asks for 65636,
// whose low 16 bits are 100; it must be unknown, so a lookup that cut the code down to 16 bits
// would fail here.
const QueryCase kQueryCases[] = {
    {"Success", 0, "OSTREL_SUCCESS", "正常終了", "success"},
    {"FirstWarning", 10, "OSTREL_NEGATIVE_ROOT", "平方根の式の値が無効です。",
     "the value under a square root (sqrt, sqr) is negative"},
    {"RaisedByNoOperation", 11, "OSTREL_FORMULA_ERROR", "演算式の誤り",
     "error in the formula (raised by no operation)"},
    {"BlankBeforeTheEnd", 25, "OSTREL_LOG_RANGE", "logの引数の値は 0 以上 でなければなりません。",
     "the argument of log is 0 or negative"},
    {"BudgetReached", 31, "OSTREL_BUDGET_REACHED",
     "評価回数の上限に達したため、見つけていない解があるかもしれません。",
     "The search reached its evaluation budget; some roots may be missing."},
    {"FirstFatal", 100, "OSTREL_BAD_WORD", "使用出来ない文字又は単語が含まれています。",
     "a character or word the formula language does not know (also rnd, fix, sgn)"},
    {"NoFullStop", 106, "OSTREL_BAD_OPERAND", "数式の指定に誤りがあります",
     "an operand is missing or malformed (for example a sign after *)"},
    {"LoopCount", 110, "OSTREL_BAD_LOOP_COUNT", "ループ回数が間違っています。",
     "the number of intervals (or the room for roots) is not usable"},
    {"ModuleMissing", 120, "OSTREL_MODULE_MISSING", "Mekdal.dllが見つかりません。",
     "the compiler module libMekdal.so cannot be loaded"},
    {"StoppedByHost", 125, "OSTREL_STOPPED_BY_HOST", "ホストが探索を中止しました。",
     "the search was stopped by its host"},
    {"NoCode23", 23, nullptr, nullptr, nullptr},
    {"GapBelowFatal", 99, nullptr, nullptr, nullptr},
    {"AfterTheLast", 126, nullptr, nullptr, nullptr},
    {"Negative", -1, nullptr, nullptr, nullptr},
    {"LowBitsOfAKnownCode", 0x10000 + 100, nullptr, nullptr, nullptr},
};

// Building a std::string from a null pointer is undefined, and comparing two const char pointers
// would compare addresses. Mapping null to a visible word lets one EXPECT_EQ cover known and
// unknown codes alike.
std::string OrNull(const char *text) { return text != nullptr ? text : "(null)"; }

class CodeQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CodeQueryTest, NameAndMessagesOfCode) {
    const QueryCase &c = GetParam();
    EXPECT_EQ(OrNull(ostrel_code_name(c.code)), OrNull(c.name));
    EXPECT_EQ(OrNull(ostrel_code_message(c.code, OSTREL_LANGUAGE_JAPANESE)), OrNull(c.japanese));
    EXPECT_EQ(OrNull(ostrel_code_message(c.code, OSTREL_LANGUAGE_ENGLISH)), OrNull(c.english));
    // A language outside the two constants gives null even when the code itself is known, with no
    // fallback to either language.
    for (int32_t language : {-1, 2}) EXPECT_EQ(ostrel_code_message(c.code, language), nullptr);
}

// The labels become part of the test names, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Codes, CodeQueryTest, ::testing::ValuesIn(kQueryCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(CodeQueries, ListAllCodesInAscendingOrderWithinTheRoomGiven) {
    // A null buffer with no room is the way to ask for the count alone.
    const int32_t total = ostrel_codes(nullptr, 0);
    ASSERT_EQ(total, static_cast<int32_t>(engine::CodeRows().size()));

    // Two spare places filled with -7 show an overrun: the call is told of room for total + 2, yet
    // must stop after total codes.
    std::vector<int32_t> all(static_cast<size_t>(total) + 2, -7);
    EXPECT_EQ(ostrel_codes(all.data(), total + 2), total);
    EXPECT_EQ(all[static_cast<size_t>(total)], -7) << "nothing is written past the codes";
    EXPECT_EQ(all.front(), OSTREL_SUCCESS);
    EXPECT_EQ(all[static_cast<size_t>(total) - 1], OSTREL_STOPPED_BY_HOST);
    // Strictly less, so a code listed twice fails as well as one out of order.
    for (int32_t i = 1; i < total; ++i) EXPECT_LT(all[i - 1], all[i]);

    // Room for three in an array of four: the fourth place must keep its -7, while the return
    // value is still the full count and not the three written.
    int32_t three[4] = {-7, -7, -7, -7};
    EXPECT_EQ(ostrel_codes(three, 3), total);
    EXPECT_EQ(std::vector<int32_t>(three, three + 4), (std::vector<int32_t>{all[0], all[1], all[2], -7}));
    // Negative room counts as none and still returns the total.
    EXPECT_EQ(ostrel_codes(three, -5), total);
    EXPECT_EQ(ostrel_codes(nullptr, 10), total) << "no room, nothing written";
}

// Every listed code has a name of its own and both messages.
TEST(CodeQueries, EveryListedCodeHasANameAndBothMessages) {
    std::vector<int32_t> codes(static_cast<size_t>(ostrel_codes(nullptr, 0)));
    ostrel_codes(codes.data(), static_cast<int32_t>(codes.size()));
    std::set<std::string> names;
    for (int32_t code : codes) {
        const char *name = ostrel_code_name(code);
        // This must be an ASSERT: the next line builds a string from the name, which a null
        // pointer would break.
        ASSERT_NE(name, nullptr) << code;
        EXPECT_EQ(std::string(name).rfind("OSTREL_", 0), 0u) << name;
        // insert reports false in second when the name is already in the set, which is how a
        // shared name shows up.
        EXPECT_TRUE(names.insert(name).second) << "two codes named " << name;
        EXPECT_NE(ostrel_code_message(code, OSTREL_LANGUAGE_JAPANESE), nullptr) << code;
        EXPECT_NE(ostrel_code_message(code, OSTREL_LANGUAGE_ENGLISH), nullptr) << code;
    }
}

// The macro looks at the number alone, so 99 and -5 get an answer although the table has no such
// codes.
TEST(CodeQueries, FatalTestFollowsTheThreshold) {
    EXPECT_FALSE(OSTREL_IS_FATAL(OSTREL_SUCCESS));
    EXPECT_FALSE(OSTREL_IS_FATAL(99));
    EXPECT_TRUE(OSTREL_IS_FATAL(OSTREL_FIRST_FATAL));
    EXPECT_FALSE(OSTREL_IS_FATAL(OSTREL_BUDGET_REACHED));
    EXPECT_TRUE(OSTREL_IS_FATAL(OSTREL_BAD_LOOP_COUNT));
    EXPECT_FALSE(OSTREL_IS_FATAL(-5)) << "a negative code shows as a warning";
}

// The box's bytes and the UTF-8 column say the same, the box's text keeps
// its two blanks, and the class follows the threshold.
TEST(CodeTable, RowsAgreeWithThemselves) {
    for (const CodeRow &row : engine::CodeRows()) {
        SCOPED_TRACE(row.code);
        // Success has no box text, so its row leaves the loop here; the checks below read
        // row.message and need it non-null.
        if (row.codeClass == CodeClass::kSuccess) {
            EXPECT_EQ(row.message, nullptr) << "no box explains success";
            EXPECT_EQ(engine::MessageOfCode(row.code), nullptr);
            continue;
        }
        ASSERT_NE(row.message, nullptr);
        EXPECT_EQ(std::string(row.message).substr(0, 2), "  ");
        // The stored text is code page 932, where a blank is one byte, so adding 2 steps over
        // exactly the two blanks checked above before converting.
        EXPECT_EQ(zerkon::text::Convert(row.message + 2, "CP932", "UTF-8"), row.japanese);
        // Both sides are pointers, so this compares addresses: the lookup must hand back the row's
        // own text, not a copy.
        EXPECT_EQ(engine::MessageOfCode(row.code), row.message);
        EXPECT_EQ(row.codeClass == CodeClass::kFatal, OSTREL_IS_FATAL(row.code));
        // The English text becomes one cell of a README table row, which a line break would split.
        EXPECT_EQ(std::string(row.english).find('\n'), std::string::npos) << "one line";
    }
}

// The README's table, between its two marks, lists the table's warnings and
// fatal codes in order, with their class and English meaning.
TEST(CodeTable, ReadmeListsTheTable) {
    std::ifstream readme(ZERKON_README);
    ASSERT_TRUE(readme.is_open()) << ZERKON_README;
    std::vector<std::string> listed;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        // find(...) == 0 accepts a mark only at the start of a line. The marks switch the state
        // and are not collected themselves; between them only lines starting with a bar and a
        // blank count, less the heading row that starts with "code".
        if (line.find("<!-- The table of return codes") == 0) inside = true;
        else if (line.find("<!-- End of the table of return codes") == 0) inside = false;
        else if (inside && line.rfind("| ", 0) == 0 && line.rfind("| code ", 0) != 0) listed.push_back(line);
    }
    std::vector<std::string> expected;
    for (const CodeRow &row : engine::CodeRows()) {
        if (row.codeClass == CodeClass::kSuccess) continue;
        std::ostringstream line;
        // Builds the row exactly as the README must spell it, for example "| 125 | fatal | the
        // search was stopped by its host |"; a difference in spacing fails too.
        line << "| " << row.code << " | " << (row.codeClass == CodeClass::kFatal ? "fatal" : "warning")
             << " | " << row.english << " |";
        expected.push_back(line.str());
    }
    // Comparing whole vectors checks order and number as well as text. If the opening mark is
    // absent, listed stays empty and the test fails rather than passing unnoticed.
    EXPECT_EQ(listed, expected) << "help/make_help.py readme rewrites the README's table";
}

}  // namespace
}  // namespace ostrel::test
