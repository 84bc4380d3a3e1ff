// The six evaluation entries: who shows what and who gets the value, the
// compile cache, Num_Form_Calc3's printing and waiting, and the built-in
// message box.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine_test_support.h"

namespace ostrel::test {
namespace {

constexpr double kUntouched = -12345.0;

enum class Entry { Calc, CalcA, CalcMs, Calc1, Calc2 };

const char *EntryName(Entry entry) {
    switch (entry) {
        case Entry::Calc: return "Calc";
        case Entry::CalcA: return "CalcA";
        case Entry::CalcMs: return "CalcMs";
        case Entry::Calc1: return "Calc1";
        default: return "Calc2";
    }
}

// Calls the entry at (x, 2, 3); *delivered receives what reached the caller.
int CallEntry(Entry entry, const char *formula, double x, double *delivered) {
    double xyzr[4] = {x, 2, 3, kUntouched};
    *delivered = kUntouched;
    switch (entry) {
        case Entry::Calc: return Num_Form_Calc(formula, x, 2, 3, delivered);
        case Entry::CalcA: return Num_Form_CalcA(formula, x, 2, 3, delivered);
        case Entry::CalcMs: return Num_Form_CalcMs(formula, x, 2, 3, delivered);
        case Entry::Calc1: {
            int code = Num_Form_Calc1(formula, xyzr);
            *delivered = xyzr[3];
            return code;
        }
        default: {
            int code = Num_Form_Calc2(formula, xyzr);
            *delivered = xyzr[3];
            return code;
        }
    }
}

struct EntryRow {
    Entry entry;
    const char *what;
    const char *formula;  // nullptr: a null pointer
    int code;
    ExpectedValue value;
    ExpectedBox box;
};

std::ostream &operator<<(std::ostream &os, const EntryRow &row) {
    return os << EntryName(row.entry) << " " << row.what;
}

const EntryRow kEntryRows[] = {
    {Entry::Calc, "Value", "x+1", 0, 2.0, kNoBox},
    {Entry::Calc, "Warning", "1/0", 26, kNoValue, kNoBox},
    {Entry::Calc, "Fatal", "sin(x", 103, kNoValue, FatalBox(103)},
    {Entry::Calc, "BadWord", "pi", 100, kNoValue, FatalBox(100)},
    {Entry::Calc, "Empty", "", 109, kNoValue, FatalBox(109)},
    {Entry::Calc, "Null", nullptr, 109, kNoValue, FatalBox(109)},
    {Entry::Calc, "BlanksOnly", "   ", 104, kNoValue, FatalBox(104)},
    {Entry::CalcA, "Value", "x+1", 0, 2.0, kNoBox},
    {Entry::CalcA, "Warning", "1/0", 26, kNoValue, WarningBox(26)},
    {Entry::CalcA, "FunctionWarning", "sqrt(-x)", 10, kNoValue, WarningBox(10)},
    {Entry::CalcA, "Fatal", "2*-3", 106, kNoValue, FatalBox(106)},
    {Entry::CalcA, "Empty", "", 109, kNoValue, FatalBox(109)},
    {Entry::CalcMs, "Value", "x+1", 0, 2.0, kNoBox},
    {Entry::CalcMs, "Warning", "1/0", 26, kNoValue, WarningBox(26)},
    {Entry::CalcMs, "Fatal", "sin(x", 103, kNoValue, FatalBox(103)},
    {Entry::Calc1, "Value", "x+1", 0, 2.0, kNoBox},
    {Entry::Calc1, "Warning", "1/0", 26, 1000000.0, kNoBox},
    {Entry::Calc1, "Fatal", "sin(x", 103, kNoValue, FatalBox(103)},
    {Entry::Calc1, "EmptyReachesCompiler", "", 104, kNoValue, FatalBox(104)},
    {Entry::Calc1, "Null", nullptr, 104, kNoValue, FatalBox(104)},
    {Entry::Calc2, "Value", "x+1", 0, 2.0, kNoBox},
    {Entry::Calc2, "Warning", "1/0", 26, 1000000.0, kNoBox},
    {Entry::Calc2, "EmptyReachesCompiler", "", 104, kNoValue, FatalBox(104)},
    {Entry::Calc2, "Fatal", "rnd(x)", 100, kNoValue, FatalBox(100)},
};

class EntryTest : public EngineTableTest<EntryRow> {};

TEST_P(EntryTest, ShowsAndDelivers) {
    const EntryRow &row = GetParam();
    double delivered = 0;
    EXPECT_EQ(CallEntry(row.entry, row.formula, 1, &delivered), row.code);
    ExpectSameValue(delivered, row.value ? *row.value : kUntouched);
    ExpectBoxes(row.box);
}

INSTANTIATE_TEST_SUITE_P(Rows, EntryTest, ::testing::ValuesIn(kEntryRows), [](const auto &info) {
    return std::string(EntryName(info.param.entry)) + "_" + info.param.what;
});

// ---- The compile cache ------------------------------------------------------

// Compiling pairs every "(" of workText. Before a call workText is filled
// with "(": a call that took its tables from the cache leaves them there
// (or, when it normalised the text, leaves the text's own "(" unpaired).
void ForgetWhetherCompiled() {
    std::memset(engine::engineState.workText, '(', sizeof engine::engineState.workText);
}

bool LastCallCompiled() {
    const engine::EngineState &st = engine::engineState;
    return std::memchr(st.workText, '(', static_cast<size_t>(st.length)) == nullptr;
}

TEST_F(EngineTest, RepeatedFormulaCompilesOnceAndAgreesWithFreshCompilation) {
    const char *formula = "sin(x)*(y+z)";
    for (double x : {0.5, 1.0, -2.0}) {
        double cached = 0;
        ForgetWhetherCompiled();
        ASSERT_EQ(Num_Form_Calc(formula, x, 2, 3, &cached), 0);
        EXPECT_EQ(LastCallCompiled(), x == 0.5) << "x = " << x;
        double xyzr[4] = {x, 2, 3, 0};
        engine::ForgetCompiledFormula();
        ASSERT_EQ(Num_Form_Calc1(formula, xyzr), 0);
        EXPECT_EQ(cached, xyzr[3]);
        // Put the cache back as the cached entry left it.
        ASSERT_EQ(Num_Form_Calc(formula, x, 2, 3, &cached), 0);
    }
}

TEST_F(EngineTest, CacheComparesNormalisedText) {
    double value = 0;
    ForgetWhetherCompiled();
    ASSERT_EQ(Num_Form_Calc("sin(x)+(y)", 1, 2, 3, &value), 0);
    ASSERT_TRUE(LastCallCompiled());
    ForgetWhetherCompiled();
    ASSERT_EQ(Num_Form_Calc(Cp932("SIN( X )\u3000+ ( Y )").c_str(), 1, 2, 3, &value), 0);
    EXPECT_FALSE(LastCallCompiled());
    EXPECT_DOUBLE_EQ(value, std::sin(1.0) + 2);
}

TEST_F(EngineTest, FailedCompilationIsNeverCached) {
    double value = kUntouched;
    EXPECT_EQ(Num_Form_Calc("sin(x", 1, 2, 3, &value), 103);
    EXPECT_EQ(Num_Form_Calc("sin(x", 1, 2, 3, &value), 103);
    EXPECT_EQ(recordedBoxes.size(), 2u);
    EXPECT_STREQ(engine::engineState.previousFormula, "");
    EXPECT_EQ(value, kUntouched);
}

// Calc1 and Calc2 compile without the cache; afterwards a cached entry must
// not evaluate its formula with their tables.
TEST_F(EngineTest, UncachedEntryInBetweenDoesNotLeaveStaleTables) {
    double value = 0;
    ASSERT_EQ(Num_Form_Calc("sin(x)", 1, 2, 3, &value), 0);
    double xyzr[4] = {1, 2, 3, 0};
    ASSERT_EQ(Num_Form_Calc1("(x+1)*2", xyzr), 0);
    ASSERT_EQ(Num_Form_Calc("sin(x)", 0.5, 2, 3, &value), 0);
    EXPECT_DOUBLE_EQ(value, std::sin(0.5));
    ASSERT_EQ(Num_Form_Calc2("(((x)))", xyzr), 0);
    ASSERT_EQ(Num_Form_Calc("sin(x)", 0.25, 2, 3, &value), 0);
    EXPECT_DOUBLE_EQ(value, std::sin(0.25));
}

TEST_F(EngineTest, CheckFormulaShowsNothingAndLeavesCacheAlone) {
    double value = 0;
    ASSERT_EQ(Num_Form_Calc("sin(x)", 1, 2, 3, &value), 0);
    EXPECT_EQ(engine::CheckFormula("x*(y", 1, 2, 3), 103);
    EXPECT_EQ(engine::CheckFormula("x*(y+z)", 2, 3, 4), 0);
    EXPECT_EQ(engine::engineState.result, 14.0);
    EXPECT_EQ(engine::CheckFormula("1/0", 2, 3, 4), 26);
    EXPECT_TRUE(recordedBoxes.empty());
    EXPECT_STREQ(engine::engineState.previousFormula, "sin(x)");
}

// ---- Num_Form_Calc3 ----------------------------------------------------------

std::string ReadAll(int fd) {
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
}

// Reads from fd until what was read holds marker, or fd ends.
std::string ReadUntil(int fd, const std::string &marker) {
    std::string out;
    char buffer[256];
    ssize_t n;
    while (out.find(marker) == std::string::npos && (n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

// What a child process reported: its standard output and up to four numbers.
struct ChildOutcome {
    bool ran = false;
    std::string printed;
    double report[4] = {};
};

// Runs body in a child whose standard input holds input (then its end) and
// whose standard output is captured; body fills the four numbers.
template <typename Body>
ChildOutcome RunInChild(const std::string &input, Body body) {
    ChildOutcome outcome;
    int in[2], out[2], report[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(report) != 0) return outcome;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        close(report[0]);
        double values[4] = {};
        body(values);
        std::fflush(stdout);
        ssize_t written = write(report[1], values, sizeof values);
        _exit(written == sizeof values ? 0 : 1);
    }
    close(in[0]);
    close(out[1]);
    close(report[1]);
    ssize_t written = write(in[1], input.data(), input.size());
    close(in[1]);
    outcome.printed = ReadAll(out[0]);
    std::string reported = ReadAll(report[0]);
    close(out[0]);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (written != static_cast<ssize_t>(input.size()) || reported.size() != sizeof outcome.report) {
        return outcome;
    }
    std::memcpy(outcome.report, reported.data(), sizeof outcome.report);
    outcome.ran = true;
    return outcome;
}

// Num_Form_Calc3 in a child: report[0] the code, [1] the boxes shown,
// [2] the character of standard input that follows the call.
ChildOutcome RunCalc3(const char *formula, double x, double y, double z, const std::string &input) {
    return RunInChild(input, [&](double *report) {
        recordedBoxes.clear();
        report[0] = Num_Form_Calc3(formula, x, y, z, 99.0);
        report[1] = static_cast<double>(recordedBoxes.size());
        report[2] = std::getchar();
    });
}

struct Calc3Row {
    const char *name;
    const char *formula;
    double x, y, z;
    int code;
    const char *printed;
};

std::ostream &operator<<(std::ostream &os, const Calc3Row &row) { return os << row.name; }

const Calc3Row kCalc3Rows[] = {
    {"Value", "x+y", 1, 2, 3, 0, "1  2  3\n3  3\n"},
    {"WarningStillPrintsAndReturnsZero", "1/0", 1, 2, 3, 0, "1  2  3\n1e+006  1e+006\n"},
    {"SixDigitsThreeDigitExponent", "x*1000000", 0.000001, 1234567, -0.5, 0,
     "1e-006  1.23457e+006  -0.5\n1  1\n"},
    {"FatalPrintsNothing", "sin(x", 1, 2, 3, 103, ""},
    {"EmptyReachesCompiler", "", 1, 2, 3, 104, ""},
    {"BadWord", "q", 1, 2, 3, 100, ""},
};

class Calc3Test : public EngineTableTest<Calc3Row> {};

TEST_P(Calc3Test, PrintsWithoutBoxes) {
    const Calc3Row &row = GetParam();
    ChildOutcome outcome = RunCalc3(row.formula, row.x, row.y, row.z, "\n");
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.report[0], row.code);
    EXPECT_EQ(outcome.printed, row.printed);
    EXPECT_EQ(outcome.report[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, Calc3Test, ::testing::ValuesIn(kCalc3Rows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, Calc3ConsumesExactlyOneCharacter) {
    ChildOutcome outcome = RunCalc3("x", 1, 2, 3, "ab");
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.report[0], 0);
    EXPECT_EQ(outcome.report[2], 'b');
}

TEST_F(EngineTest, Calc3ReturnsAtEndOfInput) {
    ChildOutcome outcome = RunCalc3("x", 1, 2, 3, "");
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.report[0], 0);
    EXPECT_EQ(outcome.printed, "1  2  3\n1  1\n");
    EXPECT_EQ(outcome.report[2], EOF);
}

TEST_F(EngineTest, Calc3LeavesNoStaleTablesForTheCache) {
    ChildOutcome outcome = RunInChild("\n", [](double *report) {
        double value = 0;
        report[0] = Num_Form_Calc("sin(x)", 1, 2, 3, &value);
        report[1] = Num_Form_Calc3("(x+1)*2", 1, 2, 3, 0);
        report[2] = Num_Form_Calc("sin(x)", 0.5, 2, 3, &value);
        report[3] = value;
    });
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.report[0], 0);
    EXPECT_EQ(outcome.report[1], 0);
    EXPECT_EQ(outcome.report[2], 0);
    EXPECT_DOUBLE_EQ(outcome.report[3], std::sin(0.5));
}

// ---- The message box layer ---------------------------------------------------

void FirstHandler(const char *, const char *, int) {}
void SecondHandler(const char *, const char *, int) {}

TEST_F(EngineTest, SetMessageBoxReturnsTheHandlerItReplaces) {
    EXPECT_EQ(Num_Form_SetMessageBox(FirstHandler), &RecordBox);
    EXPECT_EQ(Num_Form_SetMessageBox(SecondHandler), &FirstHandler);
    EXPECT_EQ(Num_Form_SetMessageBox(nullptr), &SecondHandler);
    EXPECT_EQ(Num_Form_SetMessageBox(RecordBox), nullptr);
}

// Without a handler and without a terminal the box goes to standard error
// in the user's encoding, and the call does not wait.
TEST_F(EngineTest, BuiltInBoxWithoutTerminalWritesToStandardError) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal any more
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        Num_Form_SetMessageBox(nullptr);
        engine::SetReturnCode(109);
        engine::ShowErrorMessage();
        _exit(0);
    }
    close(err[1]);
    std::string shown = ReadAll(err[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("致命的エラー"), std::string::npos) << shown;
    EXPECT_NE(shown.find("エラーコード＝109  数式を指定して下さい。"), std::string::npos) << shown;
}

// On a terminal the box waits for Enter: the first line typed closes it,
// and the program reads the next one. The child stays until its last line
// has been read: a pseudo terminal whose other end has closed may drop what
// was still on its way.
TEST_F(EngineTest, BuiltInBoxOnTerminalWaitsForEnter) {
    int terminal = -1;
    std::fflush(nullptr);
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        Num_Form_SetMessageBox(nullptr);
        engine::SetReturnCode(26);
        engine::ShowErrorMessage();
        char line[16] = {};
        if (std::fgets(line, sizeof line, stdin) == nullptr) _exit(1);
        std::printf("NEXT=%s", line);
        std::fflush(stdout);
        std::fgets(line, sizeof line, stdin);  // the parent has read all
        _exit(0);
    }
    const char typed[] = "A\nB\n";
    ASSERT_EQ(write(terminal, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    std::string shown = ReadUntil(terminal, "NEXT=B");
    ASSERT_EQ(write(terminal, "\n", 1), 1);
    shown += ReadAll(terminal);  // ends with EIO when the child has gone
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("警告エラー"), std::string::npos) << shown;
    EXPECT_NE(shown.find("エラーコード＝26  0で割る事は出来ません。"), std::string::npos) << shown;
    EXPECT_NE(shown.find("NEXT=B"), std::string::npos) << shown;
}

}  // namespace
}  // namespace ostrel::test
