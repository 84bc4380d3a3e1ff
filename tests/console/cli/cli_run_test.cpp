// zerkon run as scripts run it: through pipes, without a terminal, with
// the command line, standard input and locale of each row; every row gives
// the whole standard output, standard error and exit status.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ostrel.h"
#include "program_run.h"

namespace {

using zerkon::testing::PipedRun;
using zerkon::testing::RunPiped;

// The locale name without a Japanese language selects the English messages; its encoding is UTF-8,
// so formulas and output are compared as the UTF-8 bytes of this source.
const std::vector<std::string> kEnglish = {"LC_ALL=C.UTF-8"};
// No Japanese locale need be installed: the language follows the name.
const std::vector<std::string> kJapanese = {"LANG=ja_JP.UTF-8"};

// A usage error writes one line saying what is wrong and then this line, so the rows append it to
// their own message. It ends with the newline that must close standard error.
const std::string kRootsUsage =
    "usage: zerkon roots [--scan] [-y Y] [-z Z] [--format text|csv|json] [--] FORMULA LOW HIGH\n";
// FORMULA alone makes eval read its points from standard input; with X given it evaluates that one
// point, and a Y or Z left out counts as 0.
const std::string kEvalUsage = "usage: zerkon eval [--format text|csv|json] [--] FORMULA [X [Y [Z]]]\n";
const std::string kCodesUsage = "usage: zerkon codes [--format text|csv|json] [CODE]\n";

// Kept apart from the meaning because a formula error puts the place of its fault between the two:
// code, then " at byte 3 ("@")", then the meaning.
const std::string kBadWordCode = "code 100 (OSTREL_BAD_WORD)";
// Starts with the colon and ends with the newline, so that it can follow either the code or the
// place and still complete the line.
const std::string kBadWordMeaning =
    ": a character or word the formula language does not know (also rnd, fix, sgn)\n";
// The message for the formula "x+@", with the place of its fault.
const std::string kBadWord = kBadWordCode + " at byte 3 (\"@\")" + kBadWordMeaning;
// A warning about a point has no place in the formula, so code and meaning stand together. The
// rows put "zerkon: " before it for a point of the command line and "zerkon: line N: " for one
// from standard input.
const std::string kDivisionByZero =
    "code 26 (OSTREL_DIVISION_BY_ZERO): division by zero (also cot, sec, cosec, coth, cosech where they have "
    "no value)\n";

// The lines "first\n" to "last\n" (with their numbers as text).
std::string NumberLines(int first, int last) {
    // Both ends are included: 1 to 3 gives "1\n2\n3\n". A first above last gives an empty text.
    std::string lines;
    for (int n = first; n <= last; ++n) lines += std::to_string(n) + "\n";
    return lines;
}

// A count of 0 gives an empty text.
std::string Repeated(const std::string &text, int times) {
    std::string repeated;
    for (int n = 0; n < times; ++n) repeated += text;
    return repeated;
}

// One run of the program and all that it must produce. The fields are filled by position in the
// table below, so their order here must match the rows.
struct Row {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits, as GoogleTest requires.
    const char *name;
    // The words after the program's name, which RunZerkon puts in front.
    std::vector<std::string> arguments;
    // The whole of standard input; an empty text means that the input ends without a single line.
    std::string input;
    std::vector<std::string> environment;
    // Compared byte for byte, except that "evaluations":N stands for whatever number the run
    // printed.
    std::string out;
    // Also compared whole, with one exception: empty together with status 2 means that the general
    // usage is looked for instead.
    std::string err;
    // In these rows 0 is success, 1 a result with points that have no value, 2 bad usage or an
    // unreadable input line, and 3 a fatal code of the library.
    int status;
};

// GoogleTest finds this through the namespace of Row, so it must stay in the same one; otherwise a
// failure would print the raw bytes of the struct.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

const Row kRows[] = {
    // roots: each format, both searches, y and z.
    {"RootsText", {"roots", "x^2-4", "-10", "10"}, "", kEnglish, "-2 crossing\n2 crossing\n", "", 0},
    {"RootsTouching", {"roots", "(x-1)^2", "-10", "10"}, "", kEnglish, "1 touching\n", "", 0},
    {"RootsCsv", {"roots", "--format", "csv", "x^2-4", "-10", "10"}, "", kEnglish,
     "x,kind\n-2,crossing\n2,crossing\n", "", 0},
    {"RootsJson", {"roots", "--format=json", "x^2-4", "-10", "10"}, "", kEnglish,
     "{\"formula\":\"x^2-4\",\"low\":-10,\"high\":10,\"y\":0,\"z\":0,\"search\":\"all\",\"code\":0,\"count\":2,"
     "\"roots\":[{\"x\":-2,\"kind\":\"crossing\"},{\"x\":2,\"kind\":\"crossing\"}],\"evaluations\":N}\n",
     "", 0},
    {"RootsNone", {"roots", "x^2+1", "-10", "10"}, "", kEnglish, "", "", 0},
    {"RootsWithYAndZ", {"roots", "-y", "3", "-z", "1", "x-y-z", "-10", "10"}, "", kEnglish, "4 crossing\n", "", 0},
    {"RootsScan", {"roots", "--scan", "x-0.5", "-10", "10"}, "", kEnglish, "0.5\n", "", 0},
    {"RootsScanCsv", {"roots", "--scan", "-f", "csv", "x-0.5", "-10", "10"}, "", kEnglish, "x,kind\n0.5,\n", "",
     0},
    {"RootsFormulaAfterDashes", {"roots", "--", "-x+2", "-10", "10"}, "", kEnglish, "2 crossing\n", "", 0},
    // roots: fatal codes end with 3 and the code's name and meaning.
    {"RootsFatalFormula", {"roots", "x+@", "-1", "1"}, "", kEnglish, "", "zerkon: " + kBadWord, 3},
    {"RootsFatalFormulaJson", {"roots", "--format", "json", "x+@", "-1", "1"}, "", kEnglish,
     "{\"formula\":\"x+@\",\"low\":-1,\"high\":1,\"y\":0,\"z\":0,\"search\":\"all\",\"code\":100,\"count\":0,"
     "\"roots\":[],\"evaluations\":1}\n",
     "zerkon: " + kBadWord, 3},
    {"RootsBoundsReversed", {"roots", "x", "1", "-1"}, "", kEnglish, "",
     "zerkon: code 101 (OSTREL_BAD_BOUNDS): the bounds of x are wrong: the lower is not below the upper, or a "
     "bound is not usable\n",
     3},
    {"RootsFatalInJapanese", {"roots", "x+@", "-1", "1"}, "", kJapanese, "",
     "zerkon: エラーコード 100 (OSTREL_BAD_WORD) 3 バイト目 (\"@\"): 使用出来ない文字又は単語が含まれています。\n", 3},
    // roots: bad usage ends with 2 and the usage.
    {"RootsBadNumber", {"roots", "x", "1", "abc"}, "", kEnglish, "",
     "zerkon: HIGH is not a number: abc\n" + kRootsUsage, 2},
    {"RootsNumberWithTrailingText", {"roots", "x", "1x", "2"}, "", kEnglish, "",
     "zerkon: LOW is not a number: 1x\n" + kRootsUsage, 2},
    {"RootsNumberTooLarge", {"roots", "x", "-1e999", "2"}, "", kEnglish, "",
     "zerkon: LOW is not a number: -1e999\n" + kRootsUsage, 2},
    {"RootsBadY", {"roots", "-y", "", "x", "1", "2"}, "", kEnglish, "",
     "zerkon: -y is not a number: \n" + kRootsUsage, 2},
    {"RootsMissingArgument", {"roots", "x", "1"}, "", kEnglish, "", "zerkon: missing argument HIGH\n" + kRootsUsage,
     2},
    {"RootsExtraArgument", {"roots", "x", "1", "2", "3"}, "", kEnglish, "",
     "zerkon: unexpected argument 3\n" + kRootsUsage, 2},
    {"RootsUnknownOption", {"roots", "--fast", "x", "1", "2"}, "", kEnglish, "",
     "zerkon: unknown option --fast\n" + kRootsUsage, 2},
    {"RootsOptionWithoutValue", {"roots", "x", "1", "2", "-y"}, "", kEnglish, "",
     "zerkon: option --y needs a value\n" + kRootsUsage, 2},
    {"RootsUnknownFormat", {"roots", "--format", "xml", "x", "1", "2"}, "", kEnglish, "",
     "zerkon: unknown format xml (text, csv or json)\n" + kRootsUsage, 2},
    {"RootsMissingArgumentInJapanese", {"roots", "x"}, "", kJapanese, "",
     "zerkon: 引数が足りません: LOW\n使い方: zerkon roots [--scan] [-y Y] [-z Z] [--format text|csv|json] [--] "
     "数式 下限 上限\n",
     2},

    // eval: one point in each format.
    {"EvalPoint", {"eval", "x^3-3*x+1", "2"}, "", kEnglish, "3\n", "", 0},
    {"EvalShortestText", {"eval", "x/10", "1"}, "", kEnglish, "0.1\n", "", 0},
    {"EvalPointCsv", {"eval", "--format", "csv", "x*y+z", "2", "3", "4"}, "", kEnglish,
     "x,y,z,value,code\n2,3,4,10,0\n", "", 0},
    {"EvalPointJson", {"eval", "--format", "json", "x*y+z", "2", "3", "4"}, "", kEnglish,
     "{\"x\":2,\"y\":3,\"z\":4,\"value\":10,\"code\":0}\n", "", 0},
    {"EvalNegativePoint", {"eval", "x^2", "-3"}, "", kEnglish, "9\n", "", 0},
    {"EvalWarning", {"eval", "1/x", "0"}, "", kEnglish, "nan\n", "zerkon: " + kDivisionByZero, 1},
    {"EvalWarningJson", {"eval", "-f", "json", "1/x", "0"}, "", kEnglish,
     "{\"x\":0,\"y\":0,\"z\":0,\"value\":null,\"code\":26}\n", "zerkon: " + kDivisionByZero, 1},
    {"EvalFatalFormula", {"eval", "x+@", "1"}, "", kEnglish, "", "zerkon: " + kBadWord, 3},
    {"EvalFatalFormulaJson", {"eval", "--format", "json", "x+@", "1"}, "", kEnglish,
     "{\"x\":1,\"y\":0,\"z\":0,\"value\":null,\"code\":100}\n", "zerkon: " + kBadWord, 3},
    // A formula that does not compile: the message names the place the
    // compiler gives, counted in bytes of the text as typed.
    {"EvalFatalFormulaUnknownWord", {"eval", "foo(x)", "1"}, "", kEnglish, "",
     "zerkon: " + kBadWordCode + " at byte 1 (\"f\")" + kBadWordMeaning, 3},
    {"EvalFatalFormulaUnclosed", {"eval", "2*sin(x", "1"}, "", kEnglish, "",
     "zerkon: code 103 (OSTREL_MISSING_CLOSING) at byte 6 (\"(\"): an opening parenthesis that is never closed\n", 3},
    {"EvalFatalFormulaAfterJapanese", {"eval", "x*(1+あ)", "1"}, "", kJapanese, "",
     "zerkon: エラーコード 100 (OSTREL_BAD_WORD) 6 バイト目 (\"あ\"): 使用出来ない文字又は単語が含まれています。\n", 3},
    {"EvalFatalFormulaControlCharacter", {"eval", "x+\x01", "1"}, "", kEnglish, "",
     "zerkon: " + kBadWordCode + " at byte 3 (\"?\")" + kBadWordMeaning, 3},
    {"EvalFatalFormulaWithoutPlace", {"eval", "", "1"}, "", kEnglish, "",
     "zerkon: code 109 (OSTREL_EMPTY_FORMULA): no formula was given\n", 3},
    {"EvalBadNumber", {"eval", "x", "1,5"}, "", kEnglish, "", "zerkon: X is not a number: 1,5\n" + kEvalUsage, 2},
    {"EvalMissingFormula", {"eval"}, "", kEnglish, "", "zerkon: missing argument FORMULA\n" + kEvalUsage, 2},
    {"EvalTooManyArguments", {"eval", "x", "1", "2", "3", "4"}, "", kEnglish, "",
     "zerkon: unexpected argument 4\n" + kEvalUsage, 2},

    // eval: points from standard input.
    {"EvalInput", {"eval", "x*y+z"}, "1\n2 3 4\n-1 \t2\n", kEnglish, "0\n10\n-2\n", "", 0},
    {"EvalInputLastLineWithoutNewline", {"eval", "x+1"}, "1\n2", kEnglish, "2\n3\n", "", 0},
    {"EvalInputCrlf", {"eval", "x+1"}, "1\r\n2\r\n", kEnglish, "2\n3\n", "", 0},
    {"EvalInputAtItsEnd", {"eval", "x"}, "", kEnglish, "", "", 0},
    {"EvalInputAtItsEndCsv", {"eval", "--format", "csv", "x"}, "", kEnglish, "x,y,z,value,code\n", "", 0},
    {"EvalInputAtItsEndJson", {"eval", "--format", "json", "x"}, "", kEnglish, "[]\n", "", 0},
    {"EvalInputCsv", {"eval", "--format", "csv", "x*y"}, "2 3\n", kEnglish, "x,y,z,value,code\n2,3,0,6,0\n", "",
     0},
    {"EvalInputJson", {"eval", "--format", "json", "1/x"}, "2\n0\n", kEnglish,
     "[\n{\"x\":2,\"y\":0,\"z\":0,\"value\":0.5,\"code\":0},\n{\"x\":0,\"y\":0,\"z\":0,\"value\":null,\"code\":26}\n]\n",
     "zerkon: line 2: " + kDivisionByZero, 1},
    {"EvalInputWarnings", {"eval", "1/x"}, "0\n1\n0\n", kEnglish, "nan\n1\nnan\n",
     "zerkon: line 1: " + kDivisionByZero + "zerkon: 2 points in all have no value\n", 1},
    {"EvalInputBadLine", {"eval", "x"}, "1\nabc\n3\n", kEnglish, "1\n",
     "zerkon: line 2: expected x, or x y z, as numbers: abc\n", 2},
    {"EvalInputEmptyLine", {"eval", "x"}, "1\n\n3\n", kEnglish, "1\n",
     "zerkon: line 2: expected x, or x y z, as numbers: \n", 2},
    {"EvalInputFourNumbers", {"eval", "x"}, "1 2 3 4\n", kEnglish, "",
     "zerkon: line 1: expected x, or x y z, as numbers: 1 2 3 4\n", 2},
    {"EvalInputLineTooLong", {"eval", "x"}, "1\n" + std::string(5000, '1') + "\n", kEnglish, "1\n",
     "zerkon: line 2: the line is longer than 4096 bytes\n", 2},
    {"EvalInputFatalFormula", {"eval", "x+@"}, "1\n2\n", kEnglish, "", "zerkon: " + kBadWord, 3},
    // Many points are evaluated together: what follows the first
    // thousands still comes out in order and names its own line.
    {"EvalInputBadLineAfterManyPoints", {"eval", "x"}, NumberLines(1, 5000) + "abc\n7\n", kEnglish,
     NumberLines(1, 5000), "zerkon: line 5001: expected x, or x y z, as numbers: abc\n", 2},
    {"EvalInputWarningsAfterManyPoints", {"eval", "(x-4097)/(x-4097)*(x-9000)/(x-9000)"}, NumberLines(1, 9000),
     kEnglish, Repeated("1\n", 4096) + "nan\n" + Repeated("1\n", 4902) + "nan\n",
     "zerkon: line 4097: " + kDivisionByZero + "zerkon: 2 points in all have no value\n", 1},
    {"EvalInputWarningInJapanese", {"eval", "1/x"}, "0\n", kJapanese, "nan\n",
     "zerkon: 1 行目: エラーコード 26 (OSTREL_DIVISION_BY_ZERO): 0で割る事は出来ません。\n", 1},

    // codes.
    {"CodesOne", {"codes", "125"}, "", kEnglish,
     "125  OSTREL_STOPPED_BY_HOST      fatal    the search was stopped by its host\n", "", 0},
    {"CodesOneInJapanese", {"codes", "101"}, "", kJapanese,
     "101  OSTREL_BAD_BOUNDS           fatal    上下限の指定に誤りがあります。\n", "", 0},
    {"CodesOneCsv", {"codes", "--format", "csv", "0"}, "", kEnglish,
     "code,name,class,message\n0,OSTREL_SUCCESS,success,\"success\"\n", "", 0},
    {"CodesUnknown", {"codes", "23"}, "", kEnglish, "",
     "zerkon: 23 is not a return code of the library\n" + kCodesUsage, 2},
    {"CodesNotANumber", {"codes", "1.5"}, "", kEnglish, "",
     "zerkon: 1.5 is not a return code of the library\n" + kCodesUsage, 2},

    // The program as a whole.
    {"Version", {"--version"}, "", kEnglish, "zerkon " ZERKON_VERSION_TEXT "\n", "", 0},
    {"UnknownSubcommand", {"solve"}, "", kEnglish, "", "", 2},
    {"NoSubcommand", {}, "", kEnglish, "", "", 2},
};

// Needs no state of its own: every run is a new process described wholly by its row.
class CliRun : public ::testing::TestWithParam<Row> {};

// Runs the built program once and returns both outputs, the exit status and whether it timed out.
// The tests below go through here, so that only this function knows where the program lies.
PipedRun RunZerkon(const std::vector<std::string> &arguments, const std::string &input,
                   const std::vector<std::string> &environment) {
    // The program must be the first element; the arguments follow it one by one, so an empty
    // formula or one with quotes and blanks stays a single argument.
    std::vector<std::string> command{ZERKON_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunPiped(command, input, environment);
}

// Without a terminal the output carries no colour and no control
// character other than the line end.
bool PlainText(const std::string &text) {
    // The cast matters: where char is signed, the bytes of UTF-8 text from 0x80 up would be
    // negative and count as control characters. Escape (0x1B), which starts a colour sequence, is
    // refused, and so are tab and carriage return.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}

// A row may write the evaluations of a search in JSON as N where their
// number is the search's business (a test below checks it against the
// library's); the run's number is then read as N.
std::string WithEvaluationsAsN(std::string text) {
    // The closing quote and colon belong to the key, so the digits begin right behind it.
    const std::string key = "\"evaluations\":";
    const std::size_t digits = text.find(key);
    // Without the key the text goes back unchanged, and the comparison in the test then fails
    // showing what the program really wrote.
    if (digits == std::string::npos) return text;
    // Starts behind the key and moves past the digits: in "evaluations":57} it stops at the brace.
    std::size_t end = digits + key.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Replaces just the digits, so 57} becomes N} and the rest is still compared exactly. A null
    // there has no digits: N is put before it, giving Nnull, which does not match a row that
    // expects a number.
    return text.replace(digits + key.size(), end - digits - key.size(), "N");
}

// The expected output itself decides how it is compared, so a new row needs only its texts and no
// flag.
TEST_P(CliRun, GivesItsOutputErrorsAndStatus) {
    const Row &row = GetParam();
    const PipedRun run = RunZerkon(row.arguments, row.input, row.environment);
    // Stops here after a timeout, since the output and status of an unfinished run would only add
    // misleading failures.
    ASSERT_FALSE(run.timedOut);
    // A row that writes a real number keeps the exact comparison, as the fatal formula in JSON
    // does with "evaluations":1.
    const bool evaluationsAsN = row.out.find("\"evaluations\":N") != std::string::npos;
    EXPECT_EQ(evaluationsAsN ? WithEvaluationsAsN(run.out) : run.out, row.out);
    // Rows with an empty expected error and a status of 2 only say that
    // the usage was printed there.
    if (row.status == 2 && row.err.empty()) {
        // The rows without a valid subcommand come here: they check that the general usage is
        // present, not its full wording.
        EXPECT_NE(run.err.find("usage: zerkon SUBCOMMAND"), std::string::npos) << run.err;
    } else {
        // Rows that succeed come here too, with an empty text, so an unexpected message on
        // standard error fails them.
        EXPECT_EQ(run.err, row.err);
    }
    EXPECT_EQ(run.exitCode, row.status);
    // Checks the text as the program wrote it, not the copy with N. The rows in Japanese pass as
    // well, because bytes above 0x7F are allowed.
    EXPECT_TRUE(PlainText(run.out)) << run.out;
    EXPECT_TRUE(PlainText(run.err)) << run.err;
}

// The table is copied into the suite, and each test is named after its row, such as
// Rows/CliRun.GivesItsOutputErrorsAndStatus/RootsText, so that a single row can be run by a
// filter.
INSTANTIATE_TEST_SUITE_P(Rows, CliRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// ---- JSON read back by a JSON parser ----------------------------------------

// Python's json module reads the document and prints the values asked for.
std::string ReadBackWithPython(const std::string &document, const std::string &expression) {
    // The document goes through standard input and so needs no quoting. The expression is pasted
    // into print( ) as Python code with d as the parsed document; values separated by commas are
    // printed on one line with a blank between them, and print adds the newline that the expected
    // texts end with.
    const PipedRun run = RunPiped(
        std::vector<std::string>{"/usr/bin/python3", "-c",
                                 "import json, sys\nd = json.load(sys.stdin)\nprint(" + expression + ")"},
        document);
    // Fails when the document is not valid JSON or the expression raises an error, and shows
    // Python's own message. It is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

// Compares three views of one search: the JSON document, the text output and a direct call of the
// library in this process.
TEST(CliJson, RootsReadBackAsTheSameNumbers) {
    const PipedRun run = RunZerkon({"roots", "--format", "json", "x^3-3*x+1", "-10", "10"}, "", kEnglish);
    ASSERT_EQ(run.exitCode, 0);
    // The text format serves as the expected value: one line of root and kind for each root, which
    // the Python expression builds again from the JSON.
    const PipedRun text = RunZerkon({"roots", "x^3-3*x+1", "-10", "10"}, "", kEnglish);
    // The parser's repr of each double is its shortest text again.
    EXPECT_EQ(ReadBackWithPython(run.out, "'\\n'.join(repr(r['x']) + ' ' + r['kind'] for r in d['roots'])") ,
              text.out);
    // The evaluations are those the library reports for the same search.
    int32_t count = 0;
    // Room for the three roots that a cubic can have; the size must agree with the capacity of 3
    // passed to the call.
    double roots[3];
    // Must run before the number of evaluations is asked for, since that number belongs to a
    // search made in this process; the program's own search ran in another one.
    ASSERT_EQ(BrentAll("x^3-3*x+1", -10, 10, 0, 0, 3, &count, roots, nullptr), 0);
    EXPECT_EQ(ReadBackWithPython(run.out, "d['code'], d['count'], d['search'], d['evaluations']"),
              "0 3 all " + std::to_string(ostrel_brent_all_evaluations()) + "\n");
}

TEST(CliJson, ASearchCutShortByItsBudgetListsEveryRootItFound) {
    // sin(1/x) has roots without end toward 0: the search ends at its
    // budget with warning 31 and more roots than the first list holds, and
    // every one of them is listed.
    const PipedRun run = RunZerkon({"roots", "--format", "json", "sin(1/x)", "-1", "1"}, "", kEnglish);
    // With a capacity of 0 and no arrays the library stores no roots, but it still reports how
    // many it found, which is all this test needs.
    int32_t count = 0;
    ASSERT_EQ(BrentAll("sin(1/x)", -1, 1, 0, 0, 0, &count, nullptr, nullptr), OSTREL_BUDGET_REACHED);
    // Guards the premise of the test: with 256 roots or fewer the program's first list would be
    // enough, and the case of a longer one would go untested.
    ASSERT_GT(count, 256);
    // The count is expected twice, once as the document's own field and once as the length of its
    // list, so a list cut short is noticed even when the field is right.
    EXPECT_EQ(ReadBackWithPython(run.out, "d['code'], d['count'], len(d['roots'])"),
              "31 " + std::to_string(count) + " " + std::to_string(count) + "\n");
}

// The scan does not tell a crossing from a touching root and gives no number of evaluations, so
// both must be null in JSON, which Python prints as None, rather than 0 or an empty text.
TEST(CliJson, TheBrentScanReportsNoEvaluations) {
    const PipedRun run = RunZerkon({"roots", "--scan", "--format", "json", "x-0.5", "-10", "10"}, "", kEnglish);
    // The list is printed in Python's notation with its keys in the order of the document, so this
    // also fixes that x comes before kind.
    EXPECT_EQ(ReadBackWithPython(run.out, "d['search'], d['roots'], d['evaluations']"),
              "scan [{'x': 0.5, 'kind': None}] None\n");
}

// Puts a point without a value between two good ones: the square root of -1 must give null and
// code 10 without ending the array or disturbing the point after it.
TEST(CliJson, InputPointsReadBackAsAnArray) {
    const PipedRun run = RunZerkon({"eval", "--format", "json", "sqrt(x)"}, "4\n-1\n2.25\n", kEnglish);
    // One warning among the points is enough for status 1, although the other two have values.
    EXPECT_EQ(run.exitCode, 1);
    // Whole numbers are expected as 4 and 2, not 4.0 and 2.0: the program writes them without a
    // fraction, and Python then reads them as integers.
    EXPECT_EQ(ReadBackWithPython(run.out, "[(p['x'], p['value'], p['code']) for p in d]"),
              "[(4, 2, 0), (-1, None, 10), (2.25, 1.5, 0)]\n");
}

// The run is in English, yet the Japanese message is looked up: the JSON list carries it whatever
// the language. The first fatal entry must be code 100, so the order of the list matters. A code
// that is absent makes the index fail, and with it the Python run.
TEST(CliJson, EveryCodeReadsBackWithBothMessages) {
    const PipedRun run = RunZerkon({"codes", "--format", "json"}, "", kEnglish);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBackWithPython(run.out, "[c['code'] for c in d if c['class'] == 'fatal'][0], "
                                          "[c['japanese'] for c in d if c['code'] == 109][0]"),
              "100 数式を指定して下さい。\n");
}

// The formula is the three characters x, quote and backslash. Each of the last two would break the
// document if written as it is, so reading the same three back shows that they were escaped.
TEST(CliJson, FormulaWithQuotesAndBackslashesStaysOneString) {
    const PipedRun run = RunZerkon({"roots", "--format", "json", "x\"\\", "-1", "1"}, "", kEnglish);
    // The formula is refused with code 100, but the document is still written in full beside the
    // error status.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(ReadBackWithPython(run.out, "d['formula'], d['code']"), "x\"\\ 100\n");
}

// ---- Many points ------------------------------------------------------------------

TEST(CliEvalInput, EveryLineAcrossReadBlocksGetsItsValue) {
    // Lines that straddle the program's blocks of input.
    std::string input;
    // Built along with the input, so that each value is tied to its line.
    std::string expected;
    for (int i = 0; i < 30000; ++i) {
        input += std::to_string(i) + "\n";
        expected += std::to_string(2 * i) + "\n";
    }
    const PipedRun run = RunZerkon({"eval", "2*x"}, input, kEnglish);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // One comparison of the whole text finds a lost, doubled, split or misplaced line alike.
    EXPECT_EQ(run.out, expected);
}

}  // namespace

namespace {

// A folder of the test's own, removed with everything in it at the end.
class TemporaryFolder {
public:
    // The folder exists as soon as the object does; mkdtemp picks an unused name, so tests running
    // at the same time do not share one.
    TemporaryFolder() {
        // An array and not a pointer to the literal, because mkdtemp writes the chosen name over
        // the six X in place.
        char pattern[] = "/tmp/zerkon-cli-XXXXXX";
        const char *made = mkdtemp(pattern);
        // mkdtemp returns null on failure, and a string must not be made from null; the empty path
        // records the failure for the destructor.
        path_ = made != nullptr ? made : "";
    }
    // Runs also when an ASSERT leaves the test early. The check keeps the removal from being
    // called when no folder was made.
    ~TemporaryFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    // A copy would hold the same path, and the first of the two to end would remove the folder
    // under the other.
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &Path() const { return path_; }

private:
    // Empty when the folder could not be made; otherwise an absolute path without a slash at its
    // end, so callers add "/name".
    std::string path_;
};

#ifdef ZERKON_CLI_PLOT
// The whole of a written file (the plot tests read their pictures back).
std::string FileText(const std::string &path) {
    // Opened as binary so that the bytes arrive unchanged, which the comparison with the PNG
    // signature needs. A file that cannot be opened gives an empty text, and the tests then fail
    // on its content.
    std::ifstream file(path, std::ios::binary);
    // These iterators read raw characters; the formatted ones would skip blanks and line ends.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
#endif

// ---- The user's encoding ---------------------------------------------------------

// A Japanese locale in EUC-JP, an encoding other than UTF-8 and code page
// 932, made for the test from the system's locale sources.
class CliEucJp : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each has a locale and a folder of its own.
    void SetUp() override {
        // The slash in the name makes localedef write the locale into this folder instead of the
        // system's archive, which would need special rights.
        const std::string locale = folder_.Path() + "/ja_JP.eucJP";
        const PipedRun made = RunPiped(
            std::vector<std::string>{"/usr/bin/localedef", "-i", "ja_JP", "-f", "EUC-JP", locale}, "",
            {"PATH=/usr/bin:/bin"});
        // A system without localedef or its sources is no fault of the program, so the test is
        // skipped with the reason. The skip also leaves SetUp, and the test body does not run.
        if (made.exitCode != 0) GTEST_SKIP() << "localedef cannot make ja_JP.eucJP: " << made.err;
        // LOCPATH tells the C library where to look for the locale, and the name in LC_ALL must
        // equal the folder name given to localedef.
        environment_ = {"LOCPATH=" + folder_.Path(), "LC_ALL=ja_JP.eucJP"};
    }

    // A member, so that the locale's files remain until the test's last run is over.
    TemporaryFolder folder_;
    std::vector<std::string> environment_;
};

TEST_F(CliEucJp, FormulaIsReadAndMessagesWrittenInTheLocalesEncoding) {
    // π in EUC-JP is A6 D0; the library reads it as 3.1416.
    const PipedRun pi = RunZerkon({"eval", "2*\xA6\xD0", "0"}, "", environment_);
    // Twice 3.1416 is 6.2832. Had the two bytes not been converted from EUC-JP, the formula would
    // not have been read as π.
    EXPECT_EQ(pi.out, "6.2832\n");
    EXPECT_EQ(pi.exitCode, 0) << pi.err;

    // The message of code 101 (上下限の指定に誤りがあります。) in EUC-JP.
    const PipedRun bounds = RunZerkon({"roots", "x", "1", "0"}, "", environment_);
    EXPECT_EQ(bounds.exitCode, 3);
    // The 18 bytes are the first nine characters of the message, two bytes each. The same text in
    // UTF-8 would take 27 other bytes, so a message in the wrong encoding is not found.
    EXPECT_NE(bounds.err.find("\xBE\xE5\xB2\xBC\xB8\xC2\xA4\xCE\xBB\xD8\xC4\xEA\xA4\xCB\xB8\xED\xA4\xEA"),
              std::string::npos)
        << bounds.err;
}

TEST_F(CliEucJp, TextWithoutACodePage932FormIsRefused) {
    // A JIS X 0212 character (three bytes from 0x8F in EUC-JP) has no code
    // page 932 form: it must reach the library as text it refuses.
    const PipedRun run = RunZerkon({"eval", "x+\x8F\xB0\xA1", "1"}, "", environment_);
    // The refusal must look like that of any bad formula: no value on standard output and status
    // 3, not a result computed from a formula with the character dropped.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, 3);
    // Only the name of the code is looked for: it is plain ASCII and so the same in EUC-JP, while
    // the text around it is Japanese.
    EXPECT_NE(run.err.find("OSTREL_BAD_WORD"), std::string::npos) << run.err;
}

#ifdef ZERKON_CLI_PLOT
// ---- plot -----------------------------------------------------------------------------

const std::vector<std::string> kPlotEnvironment = {"LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=" ZERKON_TEST_RUNTIME_DIR};

// No option names the format; the extension decides. The second file ends in .PNG to show that
// capitals are accepted too.
TEST(CliPlot, WritesSvgAndPngByTheFilesName) {
    TemporaryFolder folder;
    const std::string svg = folder.Path() + "/cubic.svg";
    const std::string png = folder.Path() + "/cubic.PNG";
    const PipedRun toSvg = RunZerkon({"plot", "-o", svg, "x^3-3*x+1", "-3", "3"}, "", kPlotEnvironment);
    EXPECT_EQ(toSvg.exitCode, 0);
    // Joined, the two are empty only when both are: a successful plot prints nothing.
    EXPECT_EQ(toSvg.out + toSvg.err, "");
    const std::string svgText = FileText(svg);
    // rfind with position 0 tests only the start of the text, so the result is 0 for a match and
    // npos otherwise.
    EXPECT_EQ(svgText.rfind("<?xml", 0), 0u);
    EXPECT_NE(svgText.find("<svg"), std::string::npos);

    const PipedRun toPng =
        RunZerkon({"plot", "--size", "400x300", "--output", png, "x^3-3*x+1", "-3", "3"}, "", kPlotEnvironment);
    EXPECT_EQ(toPng.exitCode, 0);
    EXPECT_EQ(toPng.out + toPng.err, "");
    // The eight bytes are the signature that opens each PNG file. A shorter or missing file gives
    // a shorter text here and fails the comparison without an exception.
    EXPECT_EQ(FileText(png).substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
}

struct PlotFailure {
    const char *name;
    // Only an "@" at the start of an argument is replaced.
    std::vector<std::string> arguments;  // "@" stands for the folder
    // Just the beginning of standard error is given, as the rest may be a usage text or a reason
    // that depends on the system.
    std::string errStart;
    int status;
};

// Status 3 marks a plot that was asked for properly but could not be made, by its formula, bounds
// or folder; status 2 marks a command line that is refused.
const PlotFailure kPlotFailures[] = {
    {"FatalFormula", {"plot", "-o", "@/a.svg", "x+@", "-1", "1"}, "zerkon: " + kBadWord, 3},
    {"BoundsReversed", {"plot", "-o", "@/a.svg", "x", "1", "-1"}, "zerkon: code 101 (OSTREL_BAD_BOUNDS)", 3},
    {"FolderMissing", {"plot", "-o", "@/no/such/folder/a.png", "x", "-1", "1"}, "zerkon: ", 3},
    {"MissingOutput", {"plot", "x", "-1", "1"}, "zerkon: missing option -o FILE\nusage: zerkon plot", 2},
    {"OtherExtension", {"plot", "-o", "@/a.jpg", "x", "-1", "1"}, "zerkon: ", 2},
    {"BadSize", {"plot", "-o", "@/a.png", "--size", "10x10", "x", "-1", "1"}, "zerkon: --size is not WxH", 2},
    {"MissingArgument", {"plot", "-o", "@/a.png", "x", "-1"}, "zerkon: missing argument HIGH\n", 2},
};

void PrintTo(const PlotFailure &row, std::ostream *os) { *os << row.name; }

class CliPlotFailure : public ::testing::TestWithParam<PlotFailure> {};

TEST_P(CliPlotFailure, WritesNoFileAndSaysWhy) {
    TemporaryFolder folder;
    // A copy, because the row is constant and the folder's name differs from run to run.
    std::vector<std::string> arguments = GetParam().arguments;
    // "@/a.svg" becomes the folder's path followed by "/a.svg", while the formula "x+@" keeps its
    // sign because it does not begin with it.
    for (std::string &argument : arguments)
        if (argument[0] == '@') argument = folder.Path() + argument.substr(1);
    const PipedRun run = RunZerkon(arguments, "", kPlotEnvironment);
    EXPECT_EQ(run.exitCode, GetParam().status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(GetParam().errStart, 0), 0u) << run.err;
    // Also finds a file that was opened, or written in part, before the failure was noticed.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Rows, CliPlotFailure, ::testing::ValuesIn(kPlotFailures),
                         [](const ::testing::TestParamInfo<PlotFailure> &info) {
                             return std::string(info.param.name);
                         });
#endif

}  // namespace

namespace {

// ---- Bash completion ---------------------------------------------------------------

struct Completion {
    const char *name;
    // A blank at the end means that a new, still empty word is being completed; without it the
    // last word is a prefix. The text is placed between single quotes in the script and so cannot
    // contain one.
    std::string line;  // the words typed so far; the last is being completed
    // The candidates in the order offered, joined by single blanks; empty when nothing is offered.
    std::string expected;
};

// The same option is tried with and without a prefix: after --format all three formats fit, after
// -f j only json. The prefix 12 is itself a code and also begins 120 to 125, so all seven are
// expected.
const Completion kCompletions[] = {
    {"Subcommands", "zerkon ", "roots eval plot codes --help --version"},
    {"SubcommandPrefix", "zerkon co", "codes"},
    {"RootsOptions", "zerkon roots --", "--scan --format --help"},
    {"PlotOptions", "zerkon plot --", "--output --size --help"},
    {"Formats", "zerkon eval --format ", "text csv json"},
    {"FormatsAfterLetter", "zerkon roots -f j", "json"},
    {"Codes", "zerkon codes 12", "12 120 121 122 123 124 125"},
    {"NothingForANumber", "zerkon roots -y ", ""},
};

void PrintTo(const Completion &row, std::ostream *os) { *os << row.name; }

class CliCompletion : public ::testing::TestWithParam<Completion> {};

// Sets by hand the variables that bash gives a completion function, then prints its answer. For
// "zerkon co" the words are the program and co, and COMP_CWORD is 1. Reading the words drops a
// blank at the end, so the script adds the empty word itself; without it "zerkon " would seem to
// complete the program's name.
TEST_P(CliCompletion, OffersTheWordsThatFit) {
    // The completion function runs in a plain bash, with the built program
    // standing for zerkon.
    const std::string script = "source '" ZERKON_COMPLETION_FILE "'\n"
                               "zerkon() { '" ZERKON_PROGRAM "' \"$@\"; }\n"
                               "line='" + GetParam().line + "'\n"
                               "read -ra COMP_WORDS <<< \"$line\"\n"
                               "[[ $line == *' ' ]] && COMP_WORDS+=('')\n"
                               "COMP_WORDS[0]='" ZERKON_PROGRAM "'\n"
                               "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                               "_zerkon\n"
                               "echo \"${COMPREPLY[*]}\"\n";
    // With --norc no settings of the user take part, and the script is handed over as one
    // argument, so it passes through no other shell.
    const PipedRun run =
        RunPiped(std::vector<std::string>{"/bin/bash", "--norc", "-c", script}, "", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // echo ends its line even when there are no candidates, so the row that expects nothing is
    // compared with a lone newline.
    EXPECT_EQ(run.out, GetParam().expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, CliCompletion, ::testing::ValuesIn(kCompletions),
                         [](const ::testing::TestParamInfo<Completion> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
