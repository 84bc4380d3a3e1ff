// The out-of-process entries with the real compiler module and workers:
// the same values and codes as the in-process entries, and the life of
// the workers and blocks that the entries drive.
#include <dlfcn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ostrel.h"
#include "support.h"
#include "workers/outside.h"

namespace zerkon::testing {
namespace {

using ostrel::workers::CompileCountForTesting;
using ostrel::workers::ServingWorkerForTesting;

bool SameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Repeat(const std::string &piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// ---- Evaluation parity ----------------------------------------------------

// Who refuses a formula before any worker runs.
enum Refusal {
    kAccepted,
    kByModule,  // the compiler module, in the compile step
    kByCopy,    // the library itself: the text does not fit the formula field
};

struct PointRow {
    const char *name;
    std::string formula;
    double x, y, z;
    Refusal refusal;
};

std::ostream &operator<<(std::ostream &out, const PointRow &row) { return out << row.name; }

const PointRow kPointRows[] = {
    {"Reference", "y-sin(x+1)-x/2", 1, 2, 3, kAccepted},
    {"Cubic", "x^3-3*x+1", 0.347, 0, 0, kAccepted},
    {"PowerIsLeftAssociative", "2^3^2", 0, 0, 0, kAccepted},
    {"DigitBeforeLetter", "2x", 5, 0, 0, kAccepted},
    {"UpperCaseAndBlanks", "SIN( X ) + Y", 0.5, 1, 0, kAccepted},
    {"FullWidthBlank", "x\x81\x40+\x81\x40z", 2, 0, 7, kAccepted},
    {"Pi", "\x83\xce*x", 1, 0, 0, kAccepted},
    {"Functions", "acosech(x)+log(y)*sqrt(z)", 0.5, 3, 4, kAccepted},
    {"DivisionByZero", "1/x", 0, 0, 0, kAccepted},
    {"NegativeRoot", "sqrt(x)", -4, 0, 0, kAccepted},
    {"LogOfZero", "log(x)", 0, 0, 0, kAccepted},
    {"ExpTooLarge", "exp(x)", 1000, 0, 0, kAccepted},
    {"MissingOperand", "x+", 1, 0, 0, kAccepted},
    {"LiteralTooLong", Repeat("1", 50) + "+x", 1, 0, 0, kAccepted},
    {"TooManyValues", Repeat("x+", 320) + "x", 1, 0, 0, kAccepted},
    {"UnknownWord", "foo(x)", 1, 0, 0, kByModule},
    {"MissingClosing", "sin(x", 1, 0, 0, kByModule},
    {"MissingOpening", "x)", 1, 0, 0, kByModule},
    {"EmptyParentheses", "()", 1, 0, 0, kByModule},
    {"BlanksOnly", "   ", 1, 0, 0, kByModule},
    {"TooLong", Repeat("x+", 500) + "x", 1, 0, 0, kByCopy},
    {"TooManyPairs", Repeat("(", 257) + "x" + Repeat(")", 257), 1, 0, 0, kByModule},
};

// What the in-process engine gives: the cached entry's code, and the value
// that goes with a code below 100 (the uncached entry delivers it with
// warnings too, as the workers do).
struct InProcess {
    int32_t code;
    double value;
};

InProcess EvaluateInProcess(const std::string &formula, double x, double y, double z) {
    double unused = 0;
    InProcess expected{Num_Form_Calc(formula.c_str(), x, y, z, &unused), 0};
    double xyzr[4] = {x, y, z, 0};
    Num_Form_Calc1(formula.c_str(), xyzr);
    expected.value = xyzr[3];
    return expected;
}

void ExpectSameAnswer(const char *entry, const PointRow &row, double x, int32_t code,
                      double value) {
    InProcess expected = EvaluateInProcess(row.formula, x, row.y, row.z);
    EXPECT_EQ(code, expected.code) << entry << " at x = " << x;
    if (expected.code < 100) {
        EXPECT_TRUE(SameValue(value, expected.value))
            << entry << " at x = " << x << ": " << value << " instead of " << expected.value;
    }
}

class PointParity : public OutsideTest, public ::testing::WithParamInterface<PointRow> {};

TEST_P(PointParity, OneShotWorkerAnswersAsTheEngine) {
    const PointRow &row = GetParam();
    double value = -99;
    int32_t code = Num_Form_CalcTh(row.formula.c_str(), row.x, row.y, row.z, &value);
    ExpectSameAnswer("Num_Form_CalcTh", row, row.x, code, value);
}

TEST_P(PointParity, ServingWorkerAnswersAsTheEngineAtEveryPoint) {
    const PointRow &row = GetParam();
    for (double x : {row.x, row.x + 1.5, row.x}) {
        double value = -99;
        int32_t code = Num_Form_CalcCr(row.formula.c_str(), x, row.y, row.z, &value);
        ExpectSameAnswer("Num_Form_CalcCr", row, x, code, value);
    }
}

TEST_P(PointParity, CommandLineWorkerReturnsOnlyTheCompileVerdict) {
    const PointRow &row = GetParam();
    CapturedOutput output;
    int32_t code = Num_Form_CalcMy(row.formula.c_str());
    output.Text();
    EXPECT_EQ(code, row.refusal != kAccepted ? EvaluateInProcess(row.formula, 0, 0, 0).code : 0);
}

INSTANTIATE_TEST_SUITE_P(Formulas, PointParity, ::testing::ValuesIn(kPointRows),
                         [](const auto &info) { return std::string(info.param.name); });

std::vector<PointRow> RefusedRows() {
    std::vector<PointRow> rows;
    for (const PointRow &row : kPointRows)
        if (row.refusal != kAccepted) rows.push_back(row);
    return rows;
}

class RefusedFormula : public OutsideTest, public ::testing::WithParamInterface<PointRow> {};

TEST_P(RefusedFormula, StartsNoWorker) {
    const PointRow &row = GetParam();
    // Without any worker, a refused formula still gets its compile code,
    // not the code of a worker that cannot be started.
    CompanionFolder folder(Changes{{"$Pelnor1", ""}, {"$Pelnor2", ""}, {"$Pelnor3", ""}, {"$Pelnor4", ""}});
    double value = -99;
    int32_t expected = EvaluateInProcess(row.formula, 0, 0, 0).code;
    EXPECT_EQ(Num_Form_CalcTh(row.formula.c_str(), 1, 0, 0, &value), expected);
    EXPECT_EQ(Num_Form_CalcCr(row.formula.c_str(), 1, 0, 0, &value), expected);
    EXPECT_EQ(value, -99);
    EXPECT_EQ(ServingWorkerForTesting(), 0);
    // The compile step opened "$$share" and leaves it open.
    if (row.refusal == kByModule) {
        EXPECT_TRUE(BlockExists(HostBlocks().share));
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, RefusedFormula, ::testing::ValuesIn(RefusedRows()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Root search parity ---------------------------------------------------

struct RangeRow {
    const char *name;
    const char *formula;
    double xlow, xhigh;
};

std::ostream &operator<<(std::ostream &out, const RangeRow &row) { return out << row.name; }

const RangeRow kRangeRows[] = {
    {"ThreeRoots", "x^3-3*x+1", -10, 10},
    {"NoRootTwoPasses", "x*x+1", -10, 10},
    {"TouchWithoutSignChange", "x*x", -1, 1},
    {"MoreThanTenRoots", "sin(x)", -40, 40},
    {"NoValueBeyondUpperBound", "sqrt(1-x)-0.5", 0, 1},
    {"BoundsReversed", "x", 1, -1},
    {"BoundsEqual", "x", 1, 1},
    {"FailsAtEvaluation", "x+", -1, 1},
    {"RefusedByCompile", "sin(x", -1, 1},
};

class RangeParity : public OutsideTest, public ::testing::WithParamInterface<RangeRow> {};

// The worker's search gives Brent's roots with y = z = 0; the entry copies
// exactly count of them, and passes fatal codes on (warnings come with a
// valid root list and count as success).
TEST_P(RangeParity, SearchWorkerFindsWhatBrentFinds) {
    const RangeRow &row = GetParam();
    constexpr double kGuard = -12345.5;
    int32_t expectedCount = -7;
    double expectedRoots[17];
    int32_t expectedCode =
        Brent(row.formula, row.xlow, row.xhigh, 0, 0, &expectedCount, expectedRoots);

    int32_t count = -7;
    double roots[17];
    std::fill(std::begin(roots), std::end(roots), kGuard);
    int32_t code = Num_Form_CalcBr(row.formula, row.xlow, row.xhigh, &count, roots);

    EXPECT_EQ(code, expectedCode >= 100 ? expectedCode : 0);
    if (expectedCode >= 100 && count == -7) {
        return;  // refused before any search
    }
    ASSERT_EQ(count, expectedCount);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(SameValue(roots[i], expectedRoots[i])) << i;
    for (int i = count; i < 17; ++i) EXPECT_EQ(roots[i], kGuard) << "written past the count at " << i;
}

INSTANTIATE_TEST_SUITE_P(Formulas, RangeParity, ::testing::ValuesIn(kRangeRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The life of workers and blocks -------------------------------------

using EntriesTest = OutsideTest;

TEST_F(EntriesTest, ServingWorkerStaysForOneFormulaAndIsReplacedForAnother) {
    double value = 0;
    int compiles = CompileCountForTesting();
    ASSERT_EQ(Num_Form_CalcCr("x*x", 3, 0, 0, &value), 0);
    EXPECT_EQ(value, 9);
    int first = ServingWorkerForTesting();
    ASSERT_NE(first, 0);

    ASSERT_EQ(Num_Form_CalcCr("x*x", 4, 0, 0, &value), 0);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(ServingWorkerForTesting(), first) << "the second request started a worker";
    EXPECT_EQ(CompileCountForTesting(), compiles + 1) << "the second request compiled again";

    ASSERT_EQ(Num_Form_CalcCr("x+1", 4, 0, 0, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_NE(ServingWorkerForTesting(), 0);
    EXPECT_EQ(CompileCountForTesting(), compiles + 2);
    // The first worker was told to end and has been awaited (reaped).
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(EntriesTest, RefusedFormulaKeepsTheServingWorkerAndTheRecord) {
    double value = 0;
    ASSERT_EQ(Num_Form_CalcCr("x*2", 1, 0, 0, &value), 0);
    int compiles = CompileCountForTesting();
    EXPECT_EQ(Num_Form_CalcCr("x*(2", 1, 0, 0, &value), 103);
    // The refused formula stopped the worker of "x*2"; "x*2" is still the
    // recorded formula, so it is not compiled again.
    ASSERT_EQ(Num_Form_CalcCr("x*2", 5, 0, 0, &value), 0);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(CompileCountForTesting(), compiles + 1);
}

TEST_F(EntriesTest, CommandLineEntryCompilesOnEveryCallAndReleasesTheShare) {
    NameSequence names;
    int compiles = CompileCountForTesting();
    CapturedOutput output;
    EXPECT_EQ(Num_Form_CalcMy("x+1"), 0);
    EXPECT_EQ(Num_Form_CalcMy("x+1"), 0);
    output.Text();
    EXPECT_EQ(CompileCountForTesting(), compiles + 2);
    EXPECT_EQ(HostBlocks().share[0], '\0');
    // Only the compiler module's block stays.
    EXPECT_EQ(NameSequence::Existing(), std::vector<std::string>{HostBlocks().formulaStore});
}

TEST_F(EntriesTest, CommandLineEntryReleasesTheShareAfterARefusedFormula) {
    double value = 0;
    ASSERT_EQ(Num_Form_CalcCr("x", 1, 0, 0, &value), 0);
    std::string share = HostBlocks().share;
    ASSERT_TRUE(BlockExists(share.c_str()));
    EXPECT_EQ(Num_Form_CalcMy("sin(x"), 103);
    EXPECT_FALSE(BlockExists(share.c_str()));
    // The serving worker used that block: it was stopped with it.
    EXPECT_EQ(ServingWorkerForTesting(), 0);
    EXPECT_TRUE(NoChildLeft());
}

// Blanks, a full-width blank and the two bytes of π reach the worker as
// one unchanged argument: a shell would have split or mangled them.
TEST_F(EntriesTest, CommandLineWorkerGetsTheFormulaAsOneArgument) {
    CapturedOutput output;
    ASSERT_EQ(Num_Form_CalcMy("x + 1 +\x81\x40\x83\xce * 2"), 0);
    EXPECT_EQ(output.Text(), "0  0  0\n7.2832  7.2832\n");
}

// Each entry's compile may leave another formula for the workers than the
// one recorded; these sequences broke when an entry reused the record.
TEST_F(EntriesTest, MixedEntriesEachEvaluateTheirOwnFormula) {
    double value = 0;
    int32_t count = 0;
    double roots[16];
    CapturedOutput output;
    ASSERT_EQ(Num_Form_CalcTh("x*2", 3, 0, 0, &value), 0);
    EXPECT_EQ(value, 6);
    ASSERT_EQ(Num_Form_CalcBr("x-1", -10, 10, &count, roots), 0);
    ASSERT_EQ(Num_Form_CalcTh("x*2", 4, 0, 0, &value), 0);
    EXPECT_EQ(value, 8) << "after Num_Form_CalcBr";

    ASSERT_EQ(Num_Form_CalcCr("x*3", 1, 0, 0, &value), 0);
    ASSERT_EQ(Num_Form_CalcTh("x*5", 1, 0, 0, &value), 0);
    EXPECT_EQ(value, 5);
    ASSERT_EQ(Num_Form_CalcCr("x*3", 2, 0, 0, &value), 0);
    EXPECT_EQ(value, 6) << "after Num_Form_CalcTh";
    ASSERT_EQ(Num_Form_CalcMy("x*7"), 0);
    ASSERT_EQ(Num_Form_CalcCr("x*3", 3, 0, 0, &value), 0);
    EXPECT_EQ(value, 9) << "after Num_Form_CalcMy";
    ASSERT_EQ(Num_Form_CalcTh("x*3", 4, 0, 0, &value), 0);
    EXPECT_EQ(value, 12);
    output.Text();
}

TEST_F(EntriesTest, BlocksAreTheHostsOwnAndOwnerOnly) {
    double value = 0;
    ASSERT_EQ(Num_Form_CalcTh("x", 1, 0, 0, &value), 0);
    unsigned mode = 0;
    long size = 0;
    ASSERT_TRUE(BlockExists(HostBlocks().share, &mode, &size));
    EXPECT_EQ(mode, 0600u);
    EXPECT_EQ(size, 48);
    ASSERT_TRUE(BlockExists(HostBlocks().formulaStore, &mode, &size));
    EXPECT_EQ(mode, 0600u);
}

TEST_F(EntriesTest, ReleasingRemovesEveryBlockAndStopsTheWorker) {
    NameSequence names;
    double value = 0;
    int32_t count = 0;
    double roots[16];
    ASSERT_EQ(Num_Form_CalcCr("x", 1, 0, 0, &value), 0);
    std::vector<std::string> before = NameSequence::Existing();
    ASSERT_EQ(Num_Form_CalcBr("x", -1, 2, &count, roots), 0);
    EXPECT_EQ(NameSequence::Existing(), before) << "the search's block outlived its call";
    ostrel::workers::ReleaseOutsideResources();
    EXPECT_EQ(NameSequence::Existing(), std::vector<std::string>{});
    EXPECT_TRUE(NoChildLeft());
}

// The shared library as a program loads it: it finds its companions in its
// own folder, and stops its worker and removes its blocks when unloaded.
TEST_F(EntriesTest, UnloadingTheLibraryStopsItsWorker) {
    void *library = dlopen(ZERKON_OUTPUT_FOLDER "/libOstrel.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto calculate = reinterpret_cast<decltype(&Num_Form_CalcCr)>(dlsym(library, "Num_Form_CalcCr"));
    ASSERT_NE(calculate, nullptr);
    double value = 0;
    EXPECT_EQ(calculate("x/4", 2, 0, 0, &value), 0);
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(NoChildLeft());
    std::vector<std::string> names = MappedBlockNames();
    EXPECT_EQ(names.size(), 2u) << "its \"$$share\" and \"$$Mekdal\"";
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_TRUE(NoChildLeft());
    for (const std::string &name : names) EXPECT_FALSE(BlockExists(name.c_str())) << name;
}

}  // namespace
}  // namespace zerkon::testing
