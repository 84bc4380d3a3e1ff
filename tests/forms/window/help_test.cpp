// The help command of the windowed solver: zerkon.chm from the current
// directory or beside the program in the desktop's viewer (answered here),
// the help window over the pages when there is no viewer, and the box only
// when neither works. Offscreen; no viewer is ever started.
#include "help.h"
#include "window_fixture.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

namespace zerkon::testwindow {
namespace {

// A folder standing for the program's: it may hold zerkon.chm and the
// help's pages in help/.
class Help : public WindowProgram {
protected:
    // The folder is handed over with a trailing slash, here and in each test that moves it.
    void SetUp() override {
        WindowProgram::SetUp();
        window::SetHelpFolderForTesting(programFolder_.Path() + "/");
    }
    // The override is not part of the fixture, so it is cleared here; otherwise a later test could
    // look into this test's folder.
    void TearDown() override {
        window::SetHelpFolderForTesting("");
        WindowProgram::TearDown();
    }

    // Triggers the first action of the menu bar, so the help command has to stay in front there.
    // Each test calls Start before this.
    void ChooseHelp() { qobject_cast<QMainWindow *>(form_->Window())->menuBar()->actions().front()->trigger(); }

    void PutHelpFileInTheCurrentDirectory() { std::ofstream(FilePath("zerkon.chm")) << "help"; }
    void PutHelpFileBesideTheProgram() { std::ofstream(BesideProgram("zerkon.chm")) << "help"; }
    // codes.html is the page the help window starts on; code-101.html gives the browser a second
    // page to move to.
    void PutPagesBesideTheProgram() {
        WritePage("ja/codes.html", "<h1>リターンコード</h1><p><a href=\"code-101.html\">101</a></p>");
        WritePage("ja/code-101.html", "<h1>リターンコード 101</h1>");
    }
    // The charset is declared because the bodies hold Japanese text in UTF-8, which the tests
    // compare after the browser has decoded it.
    void WritePage(const std::string &relative, const std::string &body) {
        const std::filesystem::path path = BesideProgram("help/" + relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                               "charset=utf-8\"><title>page</title></head><body>"
                            << body << "</body></html>";
    }
    std::string BesideProgram(const std::string &name) { return programFolder_.Path() + "/" + name; }

    // Searches the children of the form's window by object name; nullptr means that no help window
    // exists there.
    QWidget *HelpWindow() { return form_->Window()->findChild<QWidget *>(window::kHelpWindowName); }
    QTextBrowser *Browser() { return HelpWindow() == nullptr ? nullptr : HelpWindow()->findChild<QTextBrowser *>(); }
    // Needs an existing help window, since the pointer is followed at once. A caption that no
    // button has gives nullptr.
    QPushButton *Button(const char *utf8Caption) {
        for (QPushButton *button : HelpWindow()->findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8(utf8Caption)) return button;
        return nullptr;
    }

    testutil::TemporaryFolder programFolder_;
};

TEST_F(Help, HelpFileOfTheCurrentDirectoryGoesToTheViewer) {
    Start();
    // Both help files and the pages are in place, so the single path in opened_ shows that the
    // current directory comes first.
    PutHelpFileInTheCurrentDirectory();
    PutHelpFileBesideTheProgram();
    PutPagesBesideTheProgram();
    ChooseHelp();
    EXPECT_EQ(opened_, std::vector<std::string>{FilePath("zerkon.chm")});
    EXPECT_EQ(HelpWindow(), nullptr);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Help, WithoutOneThereTheHelpFileBesideTheProgramGoesToTheViewer) {
    Start();
    PutHelpFileBesideTheProgram();
    ChooseHelp();
    EXPECT_EQ(opened_, std::vector<std::string>{BesideProgram("zerkon.chm")});
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Help, WithoutAViewerTheHelpWindowOpensOnTheReturnCodes) {
    Start();
    PutHelpFileInTheCurrentDirectory();
    PutPagesBesideTheProgram();
    viewerAnswers_ = false;
    ChooseHelp();
    // The refused attempt is still recorded, so a size of 1 shows that the viewer was asked before
    // the window opened.
    EXPECT_EQ(opened_.size(), 1u);
    ASSERT_NE(Browser(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    // Found as a child of the form's window, yet it must be a top-level window and not a part
    // drawn inside the form.
    EXPECT_TRUE(HelpWindow()->isWindow());
    EXPECT_TRUE(Browser()->source().toLocalFile().endsWith("/help/ja/codes.html"));
    EXPECT_TRUE(Browser()->toPlainText().contains(QString::fromUtf8("リターンコード")));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Help, WithoutAHelpFileTheHelpWindowShowsThePages) {
    Start();
    PutPagesBesideTheProgram();
    ChooseHelp();
    // With no zerkon.chm in either place there is nothing to hand over, so the viewer must not be
    // asked at all.
    EXPECT_TRUE(opened_.empty());
    ASSERT_NE(Browser(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Help, PagesOfTheInstalledTreeAreFoundFromTheProgramsFolder) {
    Start();
    const std::string installedBin = programFolder_.Path() + "/bin/";
    std::filesystem::create_directories(installedBin);
    PutPagesBesideTheProgram();
    std::filesystem::create_directories(programFolder_.Path() + "/share/zerkon");
    // Moving the pages leaves no help folder beside bin, so they can only be found by going from
    // bin to share/zerkon next to it.
    std::filesystem::rename(BesideProgram("help"), programFolder_.Path() + "/share/zerkon/help");
    // The program has already started, so the folder must be looked up when help is chosen and not
    // at start-up.
    window::SetHelpFolderForTesting(installedBin);
    ChooseHelp();
    ASSERT_NE(Browser(), nullptr);
    EXPECT_TRUE(Browser()->source().toLocalFile().endsWith("/share/zerkon/help/ja/codes.html"));
}

TEST_F(Help, HelpFileOfTheInstalledTreeGoesToTheViewer) {
    Start();
    const std::string installedBin = programFolder_.Path() + "/bin/";
    const std::string installedData = programFolder_.Path() + "/share/zerkon/";
    std::filesystem::create_directories(installedBin);
    std::filesystem::create_directories(installedData);
    std::ofstream(installedData + "zerkon.chm") << "help";
    window::SetHelpFolderForTesting(installedBin);
    ChooseHelp();
    ASSERT_EQ(opened_.size(), 1u);
    // Compared as files and not as strings, because the path may be spelled through bin/.. and
    // still name the same file.
    EXPECT_TRUE(std::filesystem::equivalent(opened_[0], installedData + "zerkon.chm")) << opened_[0];
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Help, ChoosingHelpAgainShowsTheSameWindow) {
    Start();
    PutPagesBesideTheProgram();
    ChooseHelp();
    ASSERT_NE(HelpWindow(), nullptr);
    HelpWindow()->close();
    ChooseHelp();
    // One browser after two choices shows that no second help window was built beside the closed
    // one.
    EXPECT_EQ(form_->Window()->findChildren<QTextBrowser *>().size(), 1);
    EXPECT_TRUE(HelpWindow()->isVisible());
}

TEST_F(Help, HelpWindowGoesBackAndForthAndHome) {
    Start();
    PutPagesBesideTheProgram();
    ChooseHelp();
    ASSERT_NE(Browser(), nullptr);
    QPushButton *back = Button("戻る");
    QPushButton *forward = Button("進む");
    QPushButton *home = Button("リターンコード");
    ASSERT_TRUE(back && forward && home);
    // Nothing comes before the start page, so opening the window must not leave an extra step in
    // the history.
    EXPECT_FALSE(back->isEnabled());
    // A relative address is resolved against the current page, so from ja/codes.html this leads to
    // ja/code-101.html, as the link on that page does.
    Browser()->setSource(QUrl("code-101.html"));
    EXPECT_TRUE(Browser()->toPlainText().contains(QString::fromUtf8("リターンコード 101")));
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_TRUE(Browser()->source().toLocalFile().endsWith("ja/codes.html"));
    ASSERT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_TRUE(Browser()->source().toString().endsWith("code-101.html"));
    // Home is pressed while code-101.html is shown, so the change of page is visible.
    home->click();
    EXPECT_TRUE(Browser()->source().toLocalFile().endsWith("ja/codes.html"));
}

TEST_F(Help, NeitherViewerNorPagesGiveTheBoxAndTheProgramGoesOn) {
    Start();
    PutHelpFileInTheCurrentDirectory();
    viewerAnswers_ = false;
    ChooseHelp();
    // The viewer was asked once and refused; with no pages to fall back on, the box is the last
    // step.
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(HelpWindow(), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, QString::fromUtf8("ヘルプ"));
    EXPECT_TRUE(boxes_[0].text.contains("zerkon.chm"));
    // A run after the box shows that the solver still works: x-1 has a single root, and the count
    // must be 1.
    Run("x-1");
    EXPECT_EQ(window::State().rootCount, 1);
}

TEST_F(Help, NoHelpAnywhereGivesTheBox) {
    Start();
    ChooseHelp();
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(boxes_.size(), 1u);
    // The text has to name the file that is missing, so the user knows what to look for.
    EXPECT_TRUE(boxes_[0].text.contains("zerkon.chm"));
}

#ifdef ZERKON_HELP_PAGES_DIR
// The help's own pages, as built, read as they are written.
TEST_F(Help, TheBuiltPagesShowEveryCodeInTheHelpWindow) {
    Start();
    // The lookup adds "help/" to the folder it is given, so it gets the parent of the pages
    // directory.
    window::SetHelpFolderForTesting(std::filesystem::path(ZERKON_HELP_PAGES_DIR).parent_path().string() + "/");
    // With a refusing viewer, a zerkon.chm that happens to be found cannot keep the help window
    // from opening.
    viewerAnswers_ = false;
    ChooseHelp();
    ASSERT_NE(Browser(), nullptr);
    const QString text = Browser()->toPlainText();
    EXPECT_TRUE(Browser()->documentTitle().startsWith(QString::fromUtf8("リターンコード")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("上下限の指定に誤りがあります。")));
    Browser()->setSource(QUrl("code-109.html"));
    EXPECT_TRUE(Browser()->toPlainText().contains(QString::fromUtf8("エラーコード＝109  数式を指定して下さい。")));
    // Resolved from the ja folder, so "../en/" reaches the page of the same code in the English
    // folder beside it.
    Browser()->setSource(QUrl("../en/code-109.html"));
    EXPECT_TRUE(Browser()->toPlainText().contains("no formula was given"));
}
#endif

}  // namespace
}  // namespace zerkon::testwindow
