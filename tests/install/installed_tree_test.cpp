// The installed tree as a user gets it: every part in its folder, the
// library found by programs built against the tree, the workers and the
// compiler module found by the library, and the installed programs run
// from the tree. installed_tree.prepare installed the tree, moved it to
// ZERKON_TREE/moved and built the programs; nothing here may reach back
// to the build or to the prefix it was installed under.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace zerkon::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTree = ZERKON_TREE;
const fs::path kMoved = kTree / "moved";
const std::string kStage = (kTree / "stage").string();

std::string InTree(const std::string &relative) { return (kMoved / relative).string(); }

// ---- Layout ------------------------------------------------------------

struct InstalledFile {
    const char *name;
    std::string path;  // from the tree's root
};

void PrintTo(const InstalledFile &row, std::ostream *os) { *os << row.name; }

const std::string kLib = ZERKON_LIBDIR;
const std::string kCompanions = ZERKON_COMPANIONDIR;
const std::string kData = ZERKON_DATADIR;

std::vector<InstalledFile> InstalledFiles() {
    std::vector<InstalledFile> files = {
        {"MenuProgram", std::string(ZERKON_BINDIR) + "/zerkon-menu"},
        {"BatchProgram", std::string(ZERKON_BINDIR) + "/zerkon-batch"},
        {"ScriptCommand", std::string(ZERKON_BINDIR) + "/zerkon"},
        {"LibraryBySoname", kLib + "/libOstrel.so." ZERKON_VERSION_MAJOR},
        {"LibraryFile", kLib + "/libOstrel.so." ZERKON_VERSION},
        {"LibraryLinkName", kLib + "/libOstrel.so"},
        {"Header", std::string(ZERKON_INCLUDEDIR) + "/ostrel.h"},
        {"CMakePackage", kLib + "/cmake/Ostrel/OstrelConfig.cmake"},
        {"CMakePackageVersion", kLib + "/cmake/Ostrel/OstrelConfigVersion.cmake"},
        {"PkgConfigFile", kLib + "/pkgconfig/ostrel.pc"},
        {"CompilerModule", kCompanions + "/libMekdal.so"},
        {"OneShotWorker", kCompanions + "/$Pelnor1"},
        {"ServingWorker", kCompanions + "/$Pelnor2"},
        {"CommandLineWorker", kCompanions + "/$Pelnor3"},
        {"SearchWorker", kCompanions + "/$Pelnor4"},
        {"ProgramManualPage", std::string(ZERKON_MANDIR) + "/man1/zerkon-batch.1"},
        {"LibraryManualPage", std::string(ZERKON_MANDIR) + "/man3/libOstrel.3"},
    };
    if (ZERKON_FORMS_PROGRAMS) {
        files.push_back({"WindowProgram", std::string(ZERKON_BINDIR) + "/zerkon-window"});
        files.push_back({"ReportProgram", std::string(ZERKON_BINDIR) + "/zerkon-report"});
        files.push_back({"MainForm", kData + "/mainform.ui"});
        files.push_back({"ResultForm", kData + "/form2.ui"});
        files.push_back({"FontAliases", kData + "/fonts/zerkon-fonts.conf"});
    }
    if (ZERKON_HELP_INSTALLED) {
        files.push_back({"HelpFile", kData + "/zerkon.chm"});
        files.push_back({"HelpPages", kData + "/help/ja/codes.html"});
    }
    return files;
}

class InstalledFileTest : public ::testing::TestWithParam<InstalledFile> {};

TEST_P(InstalledFileTest, LiesInItsFolder) {
    EXPECT_TRUE(fs::exists(InTree(GetParam().path))) << InTree(GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Layout, InstalledFileTest, ::testing::ValuesIn(InstalledFiles()),
                         [](const auto &info) { return std::string(info.param.name); });

// Nothing in the tree names the prefix it was installed under: it works
// wherever it is moved.
TEST(InstalledTree, NoFileNamesTheInstallPrefix) {
    ASSERT_TRUE(fs::is_directory(kMoved));
    for (const auto &entry : fs::recursive_directory_iterator(kMoved)) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(kStage), std::string::npos) << entry.path() << " names " << kStage;
    }
}

// ---- Programs built against the tree -----------------------------------

struct CommandRun {
    std::string out;
    int exitCode = -1;
};

// Runs a program of the tree by its path alone (it takes no input) and
// collects standard output and standard error.
CommandRun RunCommand(const std::string &program) {
    CommandRun run;
    const std::string command = "'" + program + "' 2>&1 </dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The value of the line "key ..." in out; "" when there is none.
std::string Field(const std::string &out, const std::string &key) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

enum class Language { C, Cxx };

struct Consumer {
    const char *name;
    const char *folder;  // where the prepare step built it
    Language language;
};

void PrintTo(const Consumer &row, std::ostream *os) { *os << row.name; }

class ConsumerTest : public ::testing::TestWithParam<Consumer> {
protected:
    CommandRun Run() {
        const Consumer &row = GetParam();
        const char *file = row.language == Language::C ? "use_from_c" : "use_from_cpp";
        return RunCommand((kTree / row.folder / file).string());
    }
};

// The program runs with the installed library, of the header's version,
// loaded from the moved tree (not from the build).
TEST_P(ConsumerTest, RunsOnTheInstalledLibrary) {
    if (std::string(GetParam().folder) == "pkg-config" && !ZERKON_PKG_CONFIG_USED)
        GTEST_SKIP() << "pkg-config was not found when the build was configured";
    const CommandRun run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Field(run.out, "header"), ZERKON_VERSION) << run.out;
    EXPECT_EQ(Field(run.out, "version"), ZERKON_VERSION) << run.out;
    const fs::path library = fs::weakly_canonical(Field(run.out, "library"));
    EXPECT_EQ(library.parent_path(), fs::canonical(kMoved / kLib)) << run.out;
    if (GetParam().language == Language::C) {
        EXPECT_EQ(Field(run.out, "calc"), "0 6.5") << run.out;
        // The one-shot worker and the compiler module, found by the
        // library in the tree's private folder.
        EXPECT_EQ(Field(run.out, "worker"), "0 6.5") << run.out;
    } else {
        EXPECT_EQ(Field(run.out, "roots"), "0 2 -1.41421 1.41421") << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, ConsumerTest,
    ::testing::Values(Consumer{"FindPackageC", "find-package", Language::C},
                      Consumer{"FindPackageCxx", "find-package", Language::Cxx},
                      Consumer{"PkgConfigC", "pkg-config", Language::C},
                      Consumer{"PkgConfigCxx", "pkg-config", Language::Cxx}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Installed programs --------------------------------------------------

// zerkon-batch from the tree, with no environment at all: it finds the
// library from its own folder and shows the roots of its equation.
TEST(InstalledPrograms, BatchSolvesItsEquation) {
    const PipedRun run = RunPiped(InTree(std::string(ZERKON_BINDIR) + "/zerkon-batch"), "\n");
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("復帰コード＝ 0"), std::string::npos) << run.out;
    for (const char *root : {"-1.87938", "0.347304", "1.53207"})
        EXPECT_NE(run.out.find(root), std::string::npos) << root << " missing from\n" << run.out;
    EXPECT_EQ(run.err, "");
}

// zerkon-report loads the library by its name at run time: from the tree,
// where only the versioned file is certain to be, it still finds it.
TEST(InstalledPrograms, ReportFindsTheLibraryByName) {
    if (!ZERKON_FORMS_PROGRAMS) GTEST_SKIP() << "the form programs are not built";
    const PipedRun run = RunPiped(InTree(std::string(ZERKON_BINDIR) + "/zerkon-report"), "");
    ASSERT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("復帰コード ＝ 0"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("解の数     ＝ 4"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace zerkon::testing
