/*
 * Checks message boxes and document opening at three levels: through a replaceable seam, without a
 * display, and as real Qt boxes. The first fixture installs a seam that records each request and
 * returns a chosen answer, so boxes raised by the runtime or by a loaded library can be inspected
 * without anyone pressing a button. The Documents fixture does the same for the document viewer.
 * The last tests build the Qt box directly and read its buttons and its laid-out label.
 */
#include "forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace forms = zerkon::forms;

// Answers every box with a fixed button and keeps what it was asked.
class AnsweredBoxes : public testing::Test {
protected:
    void SetUp() override {
        // The lambda reads answer_ at each call, so a test may change the answer after SetUp. It
        // also holds this, so it must be taken out again before the fixture is destroyed.
        previous_ = forms::SetMessageBoxSeam([this](const forms::MessageBoxRequest &request) {
            requests_.push_back(request);
            return answer_;
        });
    }
    // Puts back whatever seam was there before; otherwise the next box would call into a fixture
    // that no longer exists.
    void TearDown() override { forms::SetMessageBoxSeam(previous_); }

    forms::Answer answer_ = forms::Answer::Yes;
    std::vector<forms::MessageBoxRequest> requests_;
    forms::MessageBoxSeam previous_;
};

// Caption and text go in as code page 932 and arrive in the request as Unicode, while owner,
// buttons and icon pass through unchanged.
TEST_F(AnsweredBoxes, SeamGetsTheBoxAndItsAnswerComesBack) {
    QWidget owner;
    const auto answer = forms::ShowMessageBox(&owner, forms::Cp932("方程式の削除"),
                                              forms::Cp932("方程式 x^2-2 を削除しますか"), forms::Buttons::YesNo,
                                              forms::Icon::Question);
    EXPECT_EQ(answer, forms::Answer::Yes);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].owner, &owner);
    EXPECT_EQ(requests_[0].caption, QString::fromUtf8("方程式の削除"));
    EXPECT_EQ(requests_[0].text, QString::fromUtf8("方程式 x^2-2 を削除しますか"));
    EXPECT_EQ(requests_[0].buttons, forms::Buttons::YesNo);
    EXPECT_EQ(requests_[0].icon, forms::Icon::Question);
}

TEST_F(AnsweredBoxes, TheLibrarysBoxesComeThroughTheSameSeam) {
    forms::SetLibraryFolderForTesting(ZERKON_STUB_DIR);
    auto *showSample = forms::DllFunctionAs<int()>("stub_message.dll", "ShowSample");
    // The folder can be reset before the call because the library stays loaded and the pointer
    // stays valid.
    forms::SetLibraryFolderForTesting("");
    answer_ = forms::Answer::Ok;
    // Asserted first, because without a handler no request is recorded and requests_[0] below
    // would not exist.
    ASSERT_EQ(showSample(), 1) << "the runtime installed no handler";
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].caption, QString::fromUtf8("警告エラー"));
    EXPECT_EQ(requests_[0].text, QString::fromUtf8("エラーコード＝10"));
    EXPECT_EQ(requests_[0].buttons, forms::Buttons::Ok);
    EXPECT_EQ(requests_[0].icon, forms::Icon::Exclamation);
}

// The same code, 109, comes back as the return value and stands in the text of the box, so the box
// and the caller report the same error.
TEST_F(AnsweredBoxes, TheRealLibrarysFatalBoxIsAModalBoxOfTheRuntime) {
    using Calc = int(const char *, double, double, double, double *);
    auto *calc = forms::DllFunctionAs<Calc>("Ostrel.dll", "Num_Form_Calc");
    answer_ = forms::Answer::Ok;
    double result = 0;
    EXPECT_EQ(calc("", 0, 0, 0, &result), 109);  // an empty formula
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].caption, QString::fromUtf8("致命的エラー"));
    EXPECT_TRUE(requests_[0].text.contains(QString::fromUtf8("エラーコード＝"))) << requests_[0].text.toStdString();
    EXPECT_TRUE(requests_[0].text.contains("109")) << requests_[0].text.toStdString();
    EXPECT_EQ(requests_[0].icon, forms::Icon::Error);
}

// One row for each set of buttons, with the answer an unseen box must give.
struct SafeAnswerCase {
    const char *name;
    forms::Buttons buttons;
    forms::Answer answer;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const SafeAnswerCase &row, std::ostream *out) { *out << row.name; }


class UnseenBox : public testing::TestWithParam<SafeAnswerCase> {};

// Without a display nobody can press a button: the box is reported on
// standard error and answered with the harmless button at once.
TEST_P(UnseenBox, AnswersTheSafeButtonAtOnce) {
    // The answers below hold only without a display, so a run that has one stops here instead of
    // opening a box that waits for a click.
    ASSERT_FALSE(forms::HasDisplay());
    testing::internal::CaptureStderr();
    const auto answer = forms::ShowMessageBox(nullptr, forms::Cp932("題"), forms::Cp932("本文"),
                                              GetParam().buttons, forms::Icon::Exclamation);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, GetParam().answer);
    // The literals searched for are UTF-8 while the box was given code page 932, so a match also
    // shows that the report was converted.
    EXPECT_NE(err.find("題"), std::string::npos);
    EXPECT_NE(err.find("本文"), std::string::npos);
}

// The answer is the button that declines, if there is one: Cancel where it is offered, else No. A
// box with only Ok has nothing to decline and answers Ok.
INSTANTIATE_TEST_SUITE_P(Table, UnseenBox,
                         testing::Values(SafeAnswerCase{"Ok", forms::Buttons::Ok, forms::Answer::Ok},
                                         SafeAnswerCase{"YesNo", forms::Buttons::YesNo, forms::Answer::No},
                                         SafeAnswerCase{"OkCancel", forms::Buttons::OkCancel,
                                                        forms::Answer::Cancel},
                                         SafeAnswerCase{"YesNoCancel", forms::Buttons::YesNoCancel,
                                                        forms::Answer::Cancel}),
                         [](const testing::TestParamInfo<SafeAnswerCase> &info) {
                             return std::string(info.param.name);
                         });

// Stands in for the viewer: it records each path it is handed, and accept_ plays whether the
// viewer could be started.
class Documents : public testing::Test {
protected:
    void SetUp() override {
        previous_ = forms::SetOpenDocumentSeam([this](const std::string &path) {
            opened_.push_back(path);
            return accept_;
        });
    }
    void TearDown() override { forms::SetOpenDocumentSeam(previous_); }

    bool accept_ = true;
    std::vector<std::string> opened_;
    forms::OpenDocumentSeam previous_;
};

TEST_F(Documents, ExistingDocumentGoesToTheViewerByAbsolutePath) {
    const auto path = std::filesystem::temp_directory_path() / "zerkon-forms-help.chm";
    std::ofstream(path).put('x');
    const auto cwd = std::filesystem::current_path();
    // The current folder becomes the one holding the file, so the bare name can be found and has
    // to be completed to the absolute path.
    std::filesystem::current_path(path.parent_path());
    EXPECT_TRUE(forms::OpenDocument("zerkon-forms-help.chm"));
    accept_ = false;
    EXPECT_FALSE(forms::OpenDocument("zerkon-forms-help.chm"));
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(cwd);
    std::filesystem::remove(path);
    // Two equal entries: the refused call reached the viewer too, and its refusal came back as the
    // false result.
    EXPECT_EQ(opened_, (std::vector<std::string>(2, path.string())));
}

TEST_F(Documents, MissingDocumentFailsWithoutAViewer) {
    EXPECT_FALSE(forms::OpenDocument("/nonexistent/zerkon.chm"));
    // This path exists but is a folder, so mere existence is not enough for the viewer to be
    // called.
    EXPECT_FALSE(forms::OpenDocument(std::filesystem::temp_directory_path().string()));
    EXPECT_TRUE(opened_.empty());
}

// ---- The boxes as shown ----

struct ButtonCase {
    const char *name;
    forms::Buttons buttons;
    // Lists the buttons to check, not all that the box has: the OkCancel row looks only at Cancel.
    std::vector<std::pair<QMessageBox::StandardButton, const char *>> texts;
};
void PrintTo(const ButtonCase &row, std::ostream *out) { *out << row.name; }

class ShownBoxButtons : public testing::TestWithParam<ButtonCase> {};

// The buttons speak Japanese, as everything else the programs show.
TEST_P(ShownBoxButtons, AreJapanese) {
    const ButtonCase &row = GetParam();
    // The box is only built and not run, so its buttons can be read without waiting for an answer.
    const auto box = forms::BuildMessageBox(
        {nullptr, QString::fromUtf8("方程式の削除"), QString::fromUtf8("削除しますか"), row.buttons, forms::Icon::Question});
    for (const auto &[button, text] : row.texts) {
        ASSERT_NE(box->button(button), nullptr);
        EXPECT_EQ(box->button(button)->text(), QString::fromUtf8(text));
    }
}

// The "&" marks the letter after it as the keyboard shortcut, so "はい(&Y)" is chosen with Y.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownBoxButtons,
    testing::Values(ButtonCase{"Ok", forms::Buttons::Ok, {{QMessageBox::Ok, "OK"}}},
                    ButtonCase{"YesNo", forms::Buttons::YesNo, {{QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}}},
                    ButtonCase{"OkCancel", forms::Buttons::OkCancel, {{QMessageBox::Cancel, "キャンセル"}}}),
    [](const testing::TestParamInfo<ButtonCase> &info) { return std::string(info.param.name); });

class ShownBoxText : public testing::TestWithParam<const char *> {};

// Each line of a message that fits on the screen is shown on one line: the
// label is as wide as its longest line and one line high per line.
TEST_P(ShownBoxText, KeepsEachLineWhole) {
    const QString text = QString::fromUtf8(GetParam());
    const auto box = forms::BuildMessageBox(
        {nullptr, QString::fromUtf8("解の数が０"), text, forms::Buttons::Ok, forms::Icon::Exclamation});
    // show() returns at once where exec() would wait for a button. The events processed next let
    // the layout settle, so the label has its final size when it is measured.
    box->show();
    QApplication::processEvents();
    // Qt gives the text label of a message box this object name.
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    int longest = 0;
    // Lines are measured one by one, since the width of the whole text with its line break would
    // say nothing about the longest line.
    for (const QString &line : lines) longest = std::max(longest, metrics.horizontalAdvance(line));
    EXPECT_GE(label->contentsRect().width(), longest);
    // Two lines must stay below three line spacings and one line below two. That leaves room for
    // small margins, but a single wrapped line would add a full spacing and fail.
    EXPECT_LT(label->height(), (static_cast<int>(lines.size()) + 1) * metrics.lineSpacing());
    box->hide();
}

// Two long single lines, which Qt might otherwise wrap, and one message with a line break of its
// own that must stay at two lines.
INSTANTIATE_TEST_SUITE_P(
    Messages, ShownBoxText,
    testing::Values("解の下限値、上限値を変更するか方程式に解が存在するかどうかを調べて下さい。",
                    "エラーコード＝101\n  上下限の指定に誤りがあります。",
                    "DvEquation.txt を読み込めません。方程式の一覧は空で始まり、このファイルは終了時にも書き換えません。"));

}  // namespace
