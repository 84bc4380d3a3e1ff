/*
 * Checks the reading and writing of sequential list files: ReadFields turns bytes into entries,
 * and WriteListFile and ReadListFile carry a list to disk and back. The field table hands byte
 * strings straight to ReadFields without touching a file. The file tests work in a folder that
 * SetUp makes for each of them and TearDown removes, and several compare the raw bytes through
 * Contents. Where a second write follows a first, the path must hold either the whole old list or
 * the whole new one.
 */
#include "forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace forms = zerkon::forms;
using Entries = std::vector<std::string>;

struct FieldCase {
    const char *name;
    // A std::string and not a C string, because the ZeroByteIsData row holds a zero byte, which
    // its s suffix keeps.
    std::string bytes;
    Entries entries;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const FieldCase &row, std::ostream *out) { *out << row.name; }


class FieldReader : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldReader, GivesTheEntries) { EXPECT_EQ(forms::ReadFields(GetParam().bytes), GetParam().entries); }

using namespace std::string_literals;

// CR takes a following LF with it, but LF does not take a following CR: "a\n\rb" gives a, an empty
// entry and b. A comma at the very end opens no further entry, so "a," gives one, while blanks
// alone still give one empty entry. Inside quotes separators, blanks and line ends are data;
// without a closing quote that holds up to the end of the bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldReader,
    testing::Values(
        FieldCase{"EmptyFile", "", {}},
        FieldCase{"OneLine", "x^2-2\r\n", {"x^2-2"}},
        FieldCase{"TwoLines", "x^3-3*x+1\r\nx*sin(1/x)+0.2\r\n", {"x^3-3*x+1", "x*sin(1/x)+0.2"}},
        FieldCase{"LastLineWithoutCrLf", "a\r\nb", {"a", "b"}},
        FieldCase{"BlanksAroundAreDropped", "  x^2-2  \r\n", {"x^2-2"}},
        FieldCase{"BlanksInsideStay", "x + 1\r\n", {"x + 1"}},
        FieldCase{"TabIsNotABlank", "\tx\t\r\n", {"\tx\t"}},
        FieldCase{"CommaSplits", "a,b\r\n", {"a", "b"}},
        FieldCase{"ColonSplits", "a:b\r\n", {"a", "b"}},
        FieldCase{"BlanksBeforeComma", "a  , b\r\n", {"a", "b"}},
        FieldCase{"QuotedKeepsCommaAndColon", "\"a,b:c\"\r\n", {"a,b:c"}},
        FieldCase{"QuotedKeepsBlanks", "  \" a \"\r\nb\r\n", {" a ", "b"}},
        FieldCase{"QuotedThenComma", "\"a\",b\r\n", {"a", "b"}},
        FieldCase{"QuotedAtEnd", "\"a\"", {"a"}},
        FieldCase{"UnclosedQuoteRunsToEnd", "\"a,b\r\n", {"a,b\r\n"}},
        FieldCase{"EmptyLineGivesEmptyEntry", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        FieldCase{"ExtraEmptyLastLine", "a\r\n\r\n", {"a", ""}},
        FieldCase{"CrAloneEndsALine", "a\rb\r", {"a", "b"}},
        FieldCase{"LfAloneEndsALine", "a\nb\r\n", {"a", "b"}},
        FieldCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
        FieldCase{"BlanksBeforeLf", "a  \nb", {"a", "b"}},
        FieldCase{"QuotedKeepsLf", "\"a\nb\"\nc", {"a\nb", "c"}},
        FieldCase{"TrailingCommaEndsTheFile", "a,", {"a"}},
        FieldCase{"OnlyBlanks", "   ", {""}},
        // Code page 932 trail bytes never look like a separator.
        FieldCase{"DoubleByteText", "\x95\xfb\x92\xf6\x8e\xae\r\n", {"\x95\xfb\x92\xf6\x8e\xae"}},
        FieldCase{"ZeroByteIsData", "a\0b\r\n"s, {"a\0b"s}}),
    [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

class ListFile : public testing::Test {
protected:
    // The process number and the test name keep parallel runs apart; remove_all clears what an
    // earlier process with the same number may have left.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zerkon-listfile-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "DvEquation.txt").string();
    }
    // The permissions come first: FailedWriteKeepsTheOldFile takes away the write permission,
    // without which the folder's contents cannot be deleted.
    void TearDown() override {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder_);
    }
    // Binary mode keeps each CR LF as it is on disk. A file that cannot be opened gives an empty
    // string.
    std::string Contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(ListFile, WrittenListReadsBackInOrder) {
    const Entries list{"x^3-3*x+1", "x*sin(1/x)+0.2", ""};
    ASSERT_TRUE(forms::WriteListFile(path_, list));
    // Every entry gets its own CR LF, so the empty last one shows as a bare pair and survives the
    // way back.
    EXPECT_EQ(Contents(), "x^3-3*x+1\r\nx*sin(1/x)+0.2\r\n\r\n");
    Entries back;
    ASSERT_TRUE(forms::ReadListFile(path_, back));
    EXPECT_EQ(back, list);
}

TEST_F(ListFile, RewriteReplacesTheOldContents) {
    ASSERT_TRUE(forms::WriteListFile(path_, {"a", "b", "c"}));
    ASSERT_TRUE(forms::WriteListFile(path_, {"d"}));
    EXPECT_EQ(Contents(), "d\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(ListFile, FailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(forms::WriteListFile(path_, {"kept"}));
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    // Execute permission stays so that the file inside can still be reached and read; without
    // write permission nothing can be created or renamed in the folder.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(forms::WriteListFile(path_, {"lost"}));
    EXPECT_EQ(Contents(), "kept\r\n");
}

TEST_F(ListFile, WriteCutShortKeepsTheOldFile) {
    ASSERT_TRUE(forms::WriteListFile(path_, {"kept"}));
    // A file size limit makes the write fail half-way, as a full disk does.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered in the copy; the hard limit stays, so the process may raise
    // the soft one again.
    struct rlimit small = saved;
    // The 100 entries below take 11 bytes each with CR LF, 1100 in all, far beyond 16.
    small.rlim_cur = 16;
    // Crossing the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
    // the write call returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = forms::WriteListFile(path_, Entries(100, "x^3-3*x+1"));
    // Limit and handler go back before the expectations, whose messages could otherwise hit the
    // limit when the output goes to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), "kept\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(ListFile, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(forms::WriteListFile((folder_ / "missing" / "DvEquation.txt").string(), {"a"}));
}

TEST_F(ListFile, MissingFileCannotBeRead) {
    // A failed read must leave the caller's list alone, whereas a successful read of an empty file
    // clears it, as the next test shows.
    Entries entries{"untouched"};
    EXPECT_FALSE(forms::ReadListFile(path_, entries));
    EXPECT_EQ(entries, Entries{"untouched"});
}

TEST_F(ListFile, EmptyFileGivesNoEntries) {
    std::ofstream(path_, std::ios::binary).close();
    Entries entries{"old"};
    ASSERT_TRUE(forms::ReadListFile(path_, entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(ListFile, KeepsTheModeOfTheOldFile) {
    ASSERT_TRUE(forms::WriteListFile(path_, {"a"}));
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
    // file has to take over the old mode.
    chmod(path_.c_str(), 0640);
    ASSERT_TRUE(forms::WriteListFile(path_, {"b"}));
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
