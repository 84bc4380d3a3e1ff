// The windowed solver's main form, loaded from its description, in a fresh
// current directory, with its message boxes and the viewer answered here.
#pragma once

#include "run_program.h"
#include "window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <unistd.h>
#include <string>
#include <vector>

namespace zerkon::testwindow {

namespace forms = zerkon::forms;

// One message box as the program asked for it, with what the screen
// showed at that moment.
struct Box {
    QString caption;
    QString text;
    forms::Buttons buttons;
    forms::Icon icon;
    bool resultFormOpen;     // the result form was open when the box came
    size_t resultDrawCount;  // and held that many drawing operations
};

class WindowProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(savedDirectory_, sizeof savedDirectory_) != nullptr);
        ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
        forms::SetMessageBoxSeam([this](const forms::MessageBoxRequest &request) {
            const auto &result = window::State().resultForm;
            const bool open = result != nullptr && result->IsOpen();
            boxes_.push_back({request.caption, request.text, request.buttons, request.icon, open,
                              open ? result->Drawing().size() : 0});
            if (!answers_.empty()) {
                const forms::Answer answer = answers_.front();
                answers_.pop_front();
                return answer;
            }
            return request.buttons == forms::Buttons::YesNo ? forms::Answer::No : forms::Answer::Ok;
        });
        forms::SetOpenDocumentSeam([this](const std::string &path) {
            opened_.push_back(path);
            return viewerAnswers_;
        });
        form_ = window::LoadMainForm();
        ASSERT_NE(form_, nullptr);
    }

    void TearDown() override {
        window::State().resultForm.reset();
        form_.reset();
        forms::SetMessageBoxSeam({});
        forms::SetOpenDocumentSeam({});
        forms::SetLibraryFolderForTesting("");
        EXPECT_EQ(chdir(savedDirectory_), 0);
    }

    // The start handler, as the runtime raises it when the form is shown.
    void Start() {
        form_->Show();
        window::MainFormStart(*form_);
    }
    void End() { window::MainFormEnd(*form_); }

    QComboBox *Combo() { return qobject_cast<QComboBox *>(form_->Control("COMBO1")); }
    QLineEdit *Edit(const char *name) { return qobject_cast<QLineEdit *>(form_->Control(name)); }
    void Click(const char *name) { qobject_cast<QPushButton *>(form_->Control(name))->click(); }

    // Types an equation into the list's field and presses "実　行".
    void Run(const std::string &utf8Equation) {
        Combo()->setEditText(QString::fromStdString(utf8Equation));
        Click("BUTTON1");
    }

    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        for (int i = 0; i < Combo()->count(); ++i) entries.push_back(Combo()->itemText(i).toStdString());
        return entries;
    }

    forms::Form *Result() { return window::State().resultForm.get(); }

    std::string FilePath(const std::string &name) { return folder_.Path() + "/" + name; }

    testutil::TemporaryFolder folder_;
    std::unique_ptr<forms::Form> form_;
    std::vector<Box> boxes_;
    std::deque<forms::Answer> answers_;
    std::vector<std::string> opened_;
    bool viewerAnswers_ = true;

private:
    char savedDirectory_[4096] = {};
};

}  // namespace zerkon::testwindow
