// zerkon run as scripts run it: through pipes, without a terminal, with
// the command line, standard input and locale of each row; every row gives
// the whole standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using zerkon::testing::PipedRun;
using zerkon::testing::RunPiped;

const std::vector<std::string> kEnglish = {"LC_ALL=C.UTF-8"};
// No Japanese locale need be installed: the language follows the name.
const std::vector<std::string> kJapanese = {"LANG=ja_JP.UTF-8"};

const std::string kRootsUsage =
    "usage: zerkon roots [--scan] [-y Y] [-z Z] [--format text|csv|json] [--] FORMULA LOW HIGH\n";
const std::string kEvalUsage = "usage: zerkon eval [--format text|csv|json] [--] FORMULA [X [Y [Z]]]\n";
const std::string kCodesUsage = "usage: zerkon codes [--format text|csv|json] [CODE]\n";

const std::string kBadWord =
    "code 100 (OSTREL_BAD_WORD): a character or word the formula language does not know (also rnd, fix, sgn)\n";
const std::string kDivisionByZero =
    "code 26 (OSTREL_DIVISION_BY_ZERO): division by zero (also cot, sec, cosec, coth, cosech where they have "
    "no value)\n";

struct Row {
    const char *name;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> environment;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

const Row kRows[] = {
    // roots: each format, both searches, y and z.
    {"RootsText", {"roots", "x^2-4", "-10", "10"}, "", kEnglish, "-2 crossing\n2 crossing\n", "", 0},
    {"RootsTouching", {"roots", "(x-1)^2", "-10", "10"}, "", kEnglish, "1 touching\n", "", 0},
    {"RootsCsv", {"roots", "--format", "csv", "x^2-4", "-10", "10"}, "", kEnglish,
     "x,kind\n-2,crossing\n2,crossing\n", "", 0},
    {"RootsJson", {"roots", "--format=json", "x^2-4", "-10", "10"}, "", kEnglish,
     "{\"formula\":\"x^2-4\",\"low\":-10,\"high\":10,\"y\":0,\"z\":0,\"search\":\"all\",\"code\":0,\"count\":2,"
     "\"roots\":[{\"x\":-2,\"kind\":\"crossing\"},{\"x\":2,\"kind\":\"crossing\"}],\"evaluations\":null}\n",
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
     "\"roots\":[],\"evaluations\":null}\n",
     "zerkon: " + kBadWord, 3},
    {"RootsBoundsReversed", {"roots", "x", "1", "-1"}, "", kEnglish, "",
     "zerkon: code 101 (OSTREL_BAD_BOUNDS): the bounds of x are wrong: the lower is not below the upper, or a "
     "bound is not usable\n",
     3},
    {"RootsFatalInJapanese", {"roots", "x+@", "-1", "1"}, "", kJapanese, "",
     "zerkon: エラーコード 100 (OSTREL_BAD_WORD): 使用出来ない文字又は単語が含まれています。\n", 3},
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

class CliRun : public ::testing::TestWithParam<Row> {};

PipedRun RunZerkon(const std::vector<std::string> &arguments, const std::string &input,
                   const std::vector<std::string> &environment) {
    std::vector<std::string> command{ZERKON_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunPiped(command, input, environment);
}

// Without a terminal the output carries no colour and no control
// character other than the line end.
bool PlainText(const std::string &text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return false;
    return true;
}

TEST_P(CliRun, GivesItsOutputErrorsAndStatus) {
    const Row &row = GetParam();
    const PipedRun run = RunZerkon(row.arguments, row.input, row.environment);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, row.out);
    // Rows with an empty expected error and a status of 2 only say that
    // the usage was printed there.
    if (row.status == 2 && row.err.empty()) {
        EXPECT_NE(run.err.find("usage: zerkon SUBCOMMAND"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, row.err);
    }
    EXPECT_EQ(run.exitCode, row.status);
    EXPECT_TRUE(PlainText(run.out)) << run.out;
    EXPECT_TRUE(PlainText(run.err)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, CliRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// ---- JSON read back by a JSON parser ----------------------------------------

// Python's json module reads the document and prints the values asked for.
std::string ReadBackWithPython(const std::string &document, const std::string &expression) {
    const PipedRun run = RunPiped(
        std::vector<std::string>{"/usr/bin/python3", "-c",
                                 "import json, sys\nd = json.load(sys.stdin)\nprint(" + expression + ")"},
        document);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

TEST(CliJson, RootsReadBackAsTheSameNumbers) {
    const PipedRun run = RunZerkon({"roots", "--format", "json", "x^3-3*x+1", "-10", "10"}, "", kEnglish);
    ASSERT_EQ(run.exitCode, 0);
    const PipedRun text = RunZerkon({"roots", "x^3-3*x+1", "-10", "10"}, "", kEnglish);
    // The parser's repr of each double is its shortest text again.
    EXPECT_EQ(ReadBackWithPython(run.out, "'\\n'.join(repr(r['x']) + ' ' + r['kind'] for r in d['roots'])") ,
              text.out);
    EXPECT_EQ(ReadBackWithPython(run.out, "d['code'], d['count'], d['search'], d['evaluations']"),
              "0 3 all None\n");
}

TEST(CliJson, InputPointsReadBackAsAnArray) {
    const PipedRun run = RunZerkon({"eval", "--format", "json", "sqrt(x)"}, "4\n-1\n2.25\n", kEnglish);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadBackWithPython(run.out, "[(p['x'], p['value'], p['code']) for p in d]"),
              "[(4, 2, 0), (-1, None, 10), (2.25, 1.5, 0)]\n");
}

TEST(CliJson, EveryCodeReadsBackWithBothMessages) {
    const PipedRun run = RunZerkon({"codes", "--format", "json"}, "", kEnglish);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBackWithPython(run.out, "[c['code'] for c in d if c['class'] == 'fatal'][0], "
                                          "[c['japanese'] for c in d if c['code'] == 109][0]"),
              "100 数式を指定して下さい。\n");
}

TEST(CliJson, FormulaWithQuotesAndBackslashesStaysOneString) {
    const PipedRun run = RunZerkon({"roots", "--format", "json", "x\"\\", "-1", "1"}, "", kEnglish);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(ReadBackWithPython(run.out, "d['formula'], d['code']"), "x\"\\ 100\n");
}

// ---- Many points ------------------------------------------------------------------

TEST(CliEvalInput, EveryLineAcrossReadBlocksGetsItsValue) {
    // Lines that straddle the program's blocks of input.
    std::string input;
    std::string expected;
    for (int i = 0; i < 30000; ++i) {
        input += std::to_string(i) + "\n";
        expected += std::to_string(2 * i) + "\n";
    }
    const PipedRun run = RunZerkon({"eval", "2*x"}, input, kEnglish);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

}  // namespace
