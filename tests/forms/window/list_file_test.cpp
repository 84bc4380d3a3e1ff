// The equation list file "DvEquation.txt": read by the start handler,
// written by the end handler, in code page 932 with CR LF, entries that
// would not read back as themselves between double quotes, and files that
// cannot be read or written.
#include "window_fixture.h"

#include "list_entry.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
        FileCase{"CodePage932", kPi + "*x-1\r\n\x82\x98\r\n", {kPi + "*x-1", "\x82\x98"}, kPi + "*x-1\r\n\x82\x98\r\n"},
        // Line ends of other systems; the file is written back with CR LF.
        FileCase{"LineFeedsOnly", "x^2-2\nx-1\n", {"x^2-2", "x-1"}, "x^2-2\r\nx-1\r\n"},
        FileCase{"CarriageReturnsOnly", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
        FileCase{"MixedLineEnds", "a\r\nb\nc\rd\n", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
        FileCase{"EmptyLineBetweenLineFeeds", "a\n\nb\n", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        FileCase{"QuotedThenLineFeed", "\"a,b\"\nc\n", {"a,b", "c"}, "\"a,b\"\r\nc\r\n"},
        // Bytes that are not code page 932, or that read back as other
        // bytes, stay as they are.
        FileCase{"BytesNotCodePage932", "\x80x\r\n\xA0\r\n\xFD\xFE\xFF\r\n", {"\x80x", "\xA0", "\xFD\xFE\xFF"},
                 "\x80x\r\n\xA0\r\n\xFD\xFE\xFF\r\n"},
        FileCase{"NecCharacterWithATwin", "\x87\x90\r\n", {"\x87\x90"}, "\x87\x90\r\n"},
        FileCase{"LoneLeadByteAtTheEnd", "x\r\ny\x81", {"x", "y\x81"}, "x\r\ny\x81\r\n"}),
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

// Running an entry the user never touched hands the library its own bytes
// (which it refuses) and neither adds a converted copy of it nor changes it.
TEST_F(ListFile, RunningAnUntouchedEntryKeepsItsBytes) {
    WriteBytes(FilePath(kListFile), "x-1\x80\r\n");
    Start();
    Click("BUTTON1");
    EXPECT_EQ(window::State().equation, "x-1\x80");
    EXPECT_EQ(EntriesCp932(), std::vector<std::string>{"x-1\x80"});
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), "x-1\x80\r\n");
}

// ---- Two programs on one list file ----

struct MergeCase {
    const char *name;
    std::string atStart;                // the file this program reads
    std::string byOther;                // the file another program wrote meanwhile
    std::vector<std::string> runs;      // equations this program runs
    std::vector<std::string> deletes;   // entries this program deletes
    std::string atEnd;                  // the file after this program's end
};
void PrintTo(const MergeCase &row, std::ostream *out) { *out << row.name; }

class TwoPrograms : public ListFile, public testing::WithParamInterface<MergeCase> {};

TEST_P(TwoPrograms, NothingEitherAddedIsLost) {
    const MergeCase &row = GetParam();
    WriteBytes(FilePath(kListFile), row.atStart);
    Start();
    WriteBytes(FilePath(kListFile), row.byOther);
    for (const std::string &equation : row.runs) Run(equation);
    for (const std::string &entry : row.deletes) {
        const std::vector<std::string> entries = EntriesCp932();
        const auto found = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(found, entries.end()) << entry;
        forms::SelectIndex(Combo(), static_cast<int>(found - entries.begin()));
        answers_.push_back(forms::Answer::Yes);
        Click("BUTTON2");
    }
    End();
    EXPECT_EQ(ReadBytes(FilePath(kListFile)), row.atEnd);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{kListFile}) << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoPrograms,
    testing::Values(
        MergeCase{"BothAdded", "x-1\r\n", "x-1\r\nx-2\r\n", {"x-3"}, {}, "x-1\r\nx-2\r\nx-3\r\n"},
        MergeCase{"BothAddedTheSame", "x-1\r\n", "x-1\r\nx-3\r\n", {"x-3"}, {}, "x-1\r\nx-3\r\n"},
        MergeCase{"ThisDeletedOtherAdded", "x-1\r\nx-2\r\n", "x-1\r\nx-2\r\nx-4\r\n", {}, {"x-1"},
                  "x-2\r\nx-4\r\n"},
        MergeCase{"OtherDeletedThisAdded", "x-1\r\nx-2\r\n", "x-2\r\n", {"x-3"}, {}, "x-2\r\nx-3\r\n"},
        MergeCase{"OtherWroteLineFeeds", "x-1\r\n", "x-1\nx-\x80\n", {"x-3"}, {}, "x-1\r\nx-\x80\r\nx-3\r\n"}),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

// ---- A list file that is a symbolic link ----

struct LinkCase {
    const char *name;
    const char *target;     // what the link names, relative to its folder
    std::string atStart;    // the target's bytes; empty: no target yet
    std::string atEnd;
};
void PrintTo(const LinkCase &row, std::ostream *out) { *out << row.name; }

class LinkedListFile : public ListFile, public testing::WithParamInterface<LinkCase> {};

// The file the link names gets the list; the link stays a link.
TEST_P(LinkedListFile, WritesTheFileTheLinkNames) {
    const LinkCase &row = GetParam();
    fs::create_directories(FilePath("keep/lists"));
    const std::string target = FilePath(row.target);
    if (!row.atStart.empty()) WriteBytes(target, row.atStart);
    ASSERT_EQ(symlink(row.target, FilePath(kListFile).c_str()), 0);
    Start();
    Run("x-3");
    End();
    EXPECT_TRUE(fs::is_symlink(FilePath(kListFile)));
    EXPECT_EQ(ReadBytes(target), row.atEnd);
    EXPECT_TRUE(boxes_.empty());
    for (const auto &entry : fs::recursive_directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".DvEquation"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkedListFile,
    testing::Values(LinkCase{"ToAFile", "keep/lists/mine.txt", "x-1\r\n", "x-1\r\nx-3\r\n"},
                    LinkCase{"ToAFileNotThereYet", "keep/lists/new.txt", "", "x-3\r\n"}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// ---- Files the program leaves as they are ----

TEST_F(ListFile, ReadOnlyFileIsLeftAsItIs) {
    const std::string path = FilePath(kListFile);
    WriteBytes(path, "x-1\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    Start();
    EXPECT_EQ(EntriesCp932(), std::vector<std::string>{"x-1"});
    Run("x-3");
    // While its box waits for the user, the folder is not locked: another
    // window closing meanwhile saves its list.
    bool folderFree = false;
    forms::MessageBoxSeam recording;
    recording = forms::SetMessageBoxSeam([&](const forms::MessageBoxRequest &request) {
        const int folder = open(folder_.Path().c_str(), O_RDONLY | O_DIRECTORY);
        folderFree = folder >= 0 && flock(folder, LOCK_EX | LOCK_NB) == 0;
        if (folder >= 0) close(folder);
        return recording(request);
    });
    End();
    EXPECT_TRUE(folderFree);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.contains(kListFile));
    EXPECT_EQ(boxes_[0].icon, forms::Icon::Exclamation);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadBytes(path), "x-1\r\n");
}

// A file far larger than any list typed by hand is not read (start stays
// quick and small), said so in a box, and never replaced.
TEST_F(ListFile, TooLargeFileIsNotReadAndLeftAsItIs) {
    const std::string path = FilePath(kListFile);
    std::string large;
    while (large.size() <= 1024 * 1024) large += "x^2-2\r\n";
    WriteBytes(path, large);
    Start();
    EXPECT_EQ(Combo()->count(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].text.contains(kListFile));
    Run("x-3");
    End();
    EXPECT_EQ(boxes_.size(), 2u) << "the end says that the list is not kept";
    EXPECT_EQ(ReadBytes(path), large);
}

// The temporary file of a write killed half-way is removed at the next
// start; names that only look alike, and what is not a plain file, stay.
TEST_F(ListFile, LeftoverTemporaryFilesAreRemovedAtStart) {
    WriteBytes(FilePath(kListFile), "x-1\r\n");
    WriteBytes(FilePath(".DvEquation.txt.Ab12Cd"), "x-1\r\nx-");
    WriteBytes(FilePath(".DvEquation.txt.zzzzzz"), "");
    WriteBytes(FilePath(".DvEquation.txt.abc"), "kept");
    WriteBytes(FilePath(".DvEquation.txt.Ab12Cd7"), "kept");
    WriteBytes(FilePath("DvEquation.txt.Ab12Cd"), "kept");
    WriteBytes(FilePath(".Other.txt.Ab12Cd"), "kept");
    fs::create_directory(FilePath(".DvEquation.txt.folder"));
    Start();
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{".DvEquation.txt.Ab12Cd7", ".DvEquation.txt.abc",
                                                       ".DvEquation.txt.folder", ".Other.txt.Ab12Cd",
                                                       "DvEquation.txt", "DvEquation.txt.Ab12Cd"}));
    EXPECT_EQ(EntriesCp932(), std::vector<std::string>{"x-1"});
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
    const std::vector<std::string> entries = {"x^2-2", "a,b", "a:b", " x", "x ", "", "a\rb", "a\nb", "a\r\nb", "a\"b",
                                              "\x80", "\x87\x90", "y\x81"};
    EXPECT_EQ(forms::ReadFields(forms::WriteLines(window::ListFileLines(entries))), entries);
}

}  // namespace
}  // namespace zerkon::testwindow
