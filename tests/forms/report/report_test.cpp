// zerkon-report run as a user runs it: with the real library beside it,
// with stand-ins for the library, and without one.
#include "forms.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace forms = zerkon::forms;
using zerkon::testutil::Lines;
using zerkon::testutil::ProgramRun;
using zerkon::testutil::RunProgram;
using zerkon::testutil::TemporaryFolder;
using Lines_t = std::vector<std::string>;

const std::string kEquationLine = "方程式     ＝ x*sin(1/x)+0.2";
const std::string kErrorLine =
    "何らかの誤りがあります。zerkon.chm（ヘルプファイル）のリターンコードを参照して下さい。";

std::string Report() { return zerkon::testutil::BinFolder() + "zerkon-report"; }

TEST(ReportWithTheLibrary, PrintsTheWholeReport) {
    const ProgramRun run = RunProgram(Report());
    EXPECT_EQ(run.status, 0) << run.err;
    // The library's scan stops refining a root once |f| <= 0.006, so the
    // roots differ from the exact ones (+-0.20382, +-0.24363) in the third
    // decimal; these are the library's answers, in the order of its list.
    EXPECT_EQ(Lines(run.out), (Lines_t{kEquationLine, "復帰コード ＝ 0", "解の数     ＝ 4", "解", "",
                                       "  -0.24322", "  -0.20457", "   0.20457", "   0.24322"}));
    EXPECT_EQ(run.err, "");
}

// The report program copied into a folder of its own, beside a stand-in
// for the library (or none), so that the stand-in is what it loads.
class ReportWithStandIn : public testing::Test {
protected:
    ProgramRun RunWith(const char *standIn) {
        namespace fs = std::filesystem;
        const fs::path program = fs::path(folder_.Path()) / "zerkon-report";
        fs::copy_file(Report(), program);
        if (standIn != nullptr) fs::copy_file(standIn, fs::path(folder_.Path()) / "libOstrel.so");
        return RunProgram(program.string());
    }
    TemporaryFolder folder_;
};

TEST_F(ReportWithStandIn, WarningCodePrintsTheErrorLineInsteadOfRoots) {
    const ProgramRun run = RunWith(ZERKON_STUB_BRENT_WARNING);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (Lines_t{kEquationLine, "復帰コード ＝ 10", kErrorLine}));
}

TEST_F(ReportWithStandIn, FatalCodePrintsTheErrorLine) {
    const ProgramRun run = RunWith(ZERKON_STUB_BRENT_FATAL);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (Lines_t{kEquationLine, "復帰コード ＝ -32768", kErrorLine}));
}

TEST_F(ReportWithStandIn, NoRootsEndsAfterTheEmptyLine) {
    // This stand-in also writes into the equation text it is given: the
    // report's own copy of the equation is what it prints.
    const ProgramRun run = RunWith(ZERKON_STUB_BRENT_NO_ROOTS);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (Lines_t{kEquationLine, "復帰コード ＝ 0", "解の数     ＝ 0", "解", ""}));
}

TEST_F(ReportWithStandIn, TenRootsInTheNumberPattern) {
    const ProgramRun run = RunWith(ZERKON_STUB_BRENT_TEN_ROOTS);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out),
              (Lines_t{kEquationLine, "復帰コード ＝ 0", "解の数     ＝ 10", "解", "", "   0.25470", "  -0.25470",
                       "   0.00000", "  -0.00000", "   1.00001", " -10.00000", "   2.00000", "   0.01563",
                       "  -0.01563", "   9.99999"}));
}

TEST_F(ReportWithStandIn, CountBeyondTheRootArrayReadsNoFurther) {
    const ProgramRun run = RunWith(ZERKON_STUB_BRENT_COUNT_TOO_BIG);
    EXPECT_EQ(run.status, 0) << run.err;
    const Lines_t lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u + 17u);
    EXPECT_EQ(lines[2], "解の数     ＝ 100000");
}

TEST_F(ReportWithStandIn, MissingLibraryIsRunTimeError5) {
    const ProgramRun run = RunWith(nullptr);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("実行時エラー 5"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Ostrel.dll (libOstrel.so)"), std::string::npos) << run.err;
}

TEST_F(ReportWithStandIn, LibraryWithoutBrentIsRunTimeError5) {
    const ProgramRun run = RunWith(ZERKON_STUB_NO_BRENT);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("実行時エラー 5"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Brent"), std::string::npos) << run.err;
}

}  // namespace
