// Where a form program finds what it reads and the library it calls: beside
// itself as in the build tree, else in the installed tree's folders found
// from its own.
#include "forms.h"
#include "ostrel.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

namespace forms = zerkon::forms;
namespace fs = std::filesystem;

enum class Found { Beside, Installed };

struct DataCase {
    const char *name;
    bool beside;     // the file lies in the program's folder
    bool installed;  // the file lies in the installed data folder
    Found expected;
};

void PrintTo(const DataCase &row, std::ostream *os) { *os << row.name; }

class DataFileTest : public testing::TestWithParam<DataCase> {
protected:
    void Put(const std::string &folder, const std::string &name) {
        fs::create_directories(fs::path(folder + name).parent_path());
        std::ofstream(folder + name) << "x";
    }
    zerkon::testutil::TemporaryFolder tree_;
};

// Form descriptions and the font aliases (a file in a folder of the data).
TEST_P(DataFileTest, PrefersTheProgramsFolderThenTheInstalledData) {
    const DataCase &row = GetParam();
    const std::string program = tree_.Path() + "/bin/";
    const std::string data = forms::InstalledDataFolder(program);
    fs::create_directories(program);
    for (const char *name : {"mainform.ui", "fonts/zerkon-fonts.conf"}) {
        if (row.beside) Put(program, name);
        if (row.installed) Put(data, name);
        const std::string expected = (row.expected == Found::Beside ? program : data) + name;
        EXPECT_EQ(forms::DataFile(name, program), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataFileTest,
                         testing::Values(DataCase{"BuildTree", true, false, Found::Beside},
                                         DataCase{"InstalledTree", false, true, Found::Installed},
                                         DataCase{"BothBesideFirst", true, true, Found::Beside},
                                         DataCase{"NeitherStaysBeside", false, false, Found::Beside}),
                         [](const auto &info) { return std::string(info.param.name); });

// The installed folders are found from the program's folder, never by a
// path fixed at build time.
TEST(InstalledFolders, LieAtRelativePathsFromTheProgram) {
    const std::string program = "/somewhere/bin/";
    for (const std::string &folder : {forms::InstalledDataFolder(program), forms::InstalledLibraryFolder(program)}) {
        EXPECT_EQ(folder.rfind(program, 0), 0u) << folder;
        EXPECT_EQ(folder.back(), '/') << folder;
    }
}

// An installation without the development files holds the library only
// under its versioned name: the program still loads it by its plain name.
TEST(VersionedLibrary, LoadsWhenOnlyTheVersionedNameExists) {
    zerkon::testutil::TemporaryFolder folder;
    const std::string versioned = "libstub_versioned.so." + std::to_string(OSTREL_VERSION_MAJOR);
    fs::copy_file(std::string(ZERKON_STUB_DIR) + "/libstub_brent_warning.so", fs::path(folder.Path()) / versioned);
    forms::SetLibraryFolderForTesting(folder.Path());
    std::string failure;
    void *brent = forms::FindDllFunction("stub_versioned.dll", "Brent", failure);
    forms::SetLibraryFolderForTesting("");
    EXPECT_NE(brent, nullptr) << failure;
}

}  // namespace
