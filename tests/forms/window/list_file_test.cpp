// The equation list file "DvEquation.txt": read by the start handler,
// written by the end handler, in code page 932 with CR LF, entries that
// would not read back as themselves between double quotes, and files that
// cannot be read or written.
#include "window_fixture.h"

#include "list_entry.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zerkon::testwindow {
namespace {

namespace fs = std::filesystem;

const char *const kListFile = "DvEquation.txt";

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class ListFile : public WindowProgram {
protected:
    std::vector<std::string> EntriesCp932() {
        std::vector<std::string> entries;
        for (int i = 0; i < forms::EntryCount(Combo()); ++i) entries.push_back(forms::EntryText(Combo(), i));
        return entries;
    }
    // Ends the program and starts it again on the file it wrote.
    void Restart() {
        End();
        window::State().resultForm.reset();
        form_ = window::LoadMainForm();
        ASSERT_NE(form_, nullptr);
        Start();
    }
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder_.Path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- Reading and writing back ----

struct FileCase {
    const char *name;
    std::string bytes;                 // the file at start
    std::vector<std::string> entries;  // the list it gives
    std::string written;               // the file the end handler writes
};
void PrintTo(const FileCase &row, std::ostream *out) { *out << row.name; }

class ListFileContent : public ListFile, public testing::WithParamInterface<FileCase> {};

TEST_P(ListFileContent, LoadsAndIsWrittenBack) {
    const FileCase &row = GetParam();
    WriteBytes(FilePath(kListFile), row.bytes);
    Start();
    EXPECT_EQ(EntriesCp932(), row.entries);
    EXPECT_EQ(forms::ControlText(Combo()), row.entries.front());
    EXPECT_EQ(forms::SelectedIndex(Combo()), 0);
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), row.written);
    EXPECT_TRUE(boxes_.empty());
}

const std::string kPi = "\x83\xce";  // π in code page 932

INSTANTIATE_TEST_SUITE_P(
    Table, ListFileContent,
    testing::Values(
        FileCase{"TwoEquations", "x^3-3*x+1\r\nx*sin(1/x)+0.2\r\n", {"x^3-3*x+1", "x*sin(1/x)+0.2"},
                 "x^3-3*x+1\r\nx*sin(1/x)+0.2\r\n"},
        FileCase{"BlanksAroundAnEntry", " x^2-2 \r\n", {"x^2-2"}, "x^2-2\r\n"},
        FileCase{"QuotedComma", "\"a,b\"\r\n", {"a,b"}, "\"a,b\"\r\n"},
        FileCase{"QuotedBlanks", "\" x \"\r\n", {" x "}, "\" x \"\r\n"},
        FileCase{"ColonSplits", "a:b\r\n", {"a", "b"}, "a\r\nb\r\n"},
        FileCase{"CommaSplits", "a,b\r\n", {"a", "b"}, "a\r\nb\r\n"},
        FileCase{"EmptyTrailingLine", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        FileCase{"LastLineWithoutLineEnd", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        FileCase{"Duplicates", "a\r\na\r\n", {"a", "a"}, "a\r\na\r\n"},
        FileCase{"CodePage932", kPi + "*x-1\r\n\x82\x98\r\n", {kPi + "*x-1", "\x82\x98"}, kPi + "*x-1\r\n\x82\x98\r\n"}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST_F(ListFile, EntriesThatNeedQuotesComeBackAsThemselves) {
    const std::vector<std::string> entries = {"x^2-2", "a,b", "a:b", " lead", "trail ", "", "   ", "a\"b",
                                              kPi + "*x"};
    Start();
    for (const std::string &entry : entries) forms::AppendEntry(Combo(), entry);
    Restart();
    EXPECT_EQ(EntriesCp932(), entries);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ListFile, RunsAddToTheFileInListOrder) {
    Start();
    Run("x^3-3*x+1");
    Run("x*sin(1/x)+0.2");
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), "x^3-3*x+1\r\nx*sin(1/x)+0.2\r\n");
}

TEST_F(ListFile, EmptyFileGivesAnEmptyList) {
    WriteBytes(FilePath(kListFile), "");
    Start();
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_EQ(Combo()->currentText(), "");
    EXPECT_TRUE(boxes_.empty());
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), "");
}

TEST_F(ListFile, NoFileAndNoEntriesWritesNothing) {
    Start();
    End();
    EXPECT_FALSE(fs::exists(FilePath(kListFile)));
}

TEST_F(ListFile, DeletingEveryEntryLeavesTheFileAsItWas) {
    WriteBytes(FilePath(kListFile), "a\r\nb\r\n");
    Start();
    answers_ = {forms::Answer::Yes, forms::Answer::Yes};
    forms::SelectIndex(Combo(), 0);
    Click("BUTTON2");
    forms::SelectIndex(Combo(), 0);
    Click("BUTTON2");
    EXPECT_EQ(Combo()->count(), 0);
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), "a\r\nb\r\n");
}

TEST_F(ListFile, WritingKeepsTheFilesMode) {
    WriteBytes(FilePath(kListFile), "a\r\n");
    chmod(FilePath(kListFile).c_str(), 0640);
    Start();
    Run("x-1");
    End();
    struct stat info {};
    ASSERT_EQ(stat(FilePath(kListFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{kListFile}) << "no temporary file is left behind";
}

// ---- Files that cannot be read or written ----

TEST_F(ListFile, DirectoryOfThatNameCountsAsNoFileAndCannotBeReplaced) {
    fs::create_directory(FilePath(kListFile));
    WriteBytes(FilePath(kListFile) + "/inside", "kept");
    Start();
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_TRUE(boxes_.empty());
    Run("x-1");
    End();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.contains(kListFile));
    EXPECT_EQ(boxes_[0].icon, forms::Icon::Exclamation);
    EXPECT_TRUE(fs::is_directory(FilePath(kListFile)));
    EXPECT_EQ(ReadBytes(FilePath(kListFile) + "/inside"), "kept");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{kListFile}) << "no temporary file is left behind";
}

struct UnreadableCase {
    const char *name;
    void (*make)(const std::string &path);
};
void PrintTo(const UnreadableCase &row, std::ostream *out) { *out << row.name; }

class UnreadableListFile : public ListFile, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableListFile, GivesAMessageAndIsNotReplaced) {
    const std::string path = FilePath(kListFile);
    GetParam().make(path);
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    Start();
    EXPECT_EQ(Combo()->count(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.contains(kListFile));
    Run("x-1");
    End();
    EXPECT_EQ(boxes_.size(), 2u) << "the end says that the list is not kept";
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableListFile,
    testing::Values(
        // A read of a named pipe would wait for a writer for ever.
        UnreadableCase{"NamedPipe", [](const std::string &path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        UnreadableCase{"SymbolicLinkLoop",
                       [](const std::string &path) { ASSERT_EQ(symlink(kListFile, path.c_str()), 0); }}),
    [](const testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

// ---- The lines themselves ----

TEST(ListFileLines, ReadBackByTheFieldReaderAsTheSameEntries) {
    const std::vector<std::string> entries = {"x^2-2", "a,b", "a:b", " x", "x ", "", "a\rb", "a\nb", "a\r\nb", "a\"b"};
    EXPECT_EQ(forms::ReadFields(forms::WriteLines(window::ListFileLines(entries))), entries);
}

}  // namespace
}  // namespace zerkon::testwindow
