// Where the library looks for a companion, from its own folder: beside it
// in the build tree, in the private folder of an installed tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "workers/outside.h"

namespace zerkon::testing {
namespace {

namespace fs = std::filesystem;

enum class Found { Beside, Installed };

struct Layout {
    const char *name;
    bool beside;     // the companion lies in the library's own folder
    bool installed;  // the companion lies in the installed private folder
    Found expected;
};

void PrintTo(const Layout &row, std::ostream *os) { *os << row.name; }

class CompanionLayoutTest : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zerkon-companions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        own_ = root_ / "lib";
        installed_ = own_ / ostrel::workers::kInstalledCompanionFolder;
        fs::create_directories(own_);
        fs::create_directories(installed_);
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Touch(const fs::path &file) { std::ofstream(file) << "x"; }

    fs::path root_, own_, installed_;
};

// The own folder wins when it holds the file, as in the build tree; with
// the file nowhere the own folder stays, so that the lookups that follow
// and the messages of a missing companion are those of the build tree.
TEST_P(CompanionLayoutTest, ChoosesTheFolderThatHoldsTheFile) {
    const Layout &row = GetParam();
    const char *file = "$Pelnor1";
    if (row.beside) Touch(own_ / file);
    if (row.installed) Touch(installed_ / file);

    char folder[4096];
    ostrel::workers::ChooseCompanionFolder(file, own_.c_str(), folder, sizeof folder);

    const fs::path expected = row.expected == Found::Beside ? own_ : installed_;
    EXPECT_EQ(std::string(folder), expected.string());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CompanionLayoutTest,
    ::testing::Values(Layout{"BuildTree", true, false, Found::Beside},
                      Layout{"InstalledTree", false, true, Found::Installed},
                      Layout{"BothBesideFirst", true, true, Found::Beside},
                      Layout{"NeitherStaysBeside", false, false, Found::Beside}),
    [](const auto &info) { return std::string(info.param.name); });

// The installed folder is found from the library's folder, never by a path
// fixed at build time: it is relative.
TEST(CompanionLayout, InstalledFolderIsRelative) {
    EXPECT_NE(ostrel::workers::kInstalledCompanionFolder[0], '/');
    EXPECT_NE(std::string(ostrel::workers::kInstalledCompanionFolder), "");
}

}  // namespace
}  // namespace zerkon::testing
