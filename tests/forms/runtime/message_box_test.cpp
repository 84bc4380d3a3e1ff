#include "forms.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace forms = zerkon::forms;

// Answers every box with a fixed button and keeps what it was asked.
class AnsweredBoxes : public testing::Test {
protected:
    void SetUp() override {
        previous_ = forms::SetMessageBoxSeam([this](const forms::MessageBoxRequest &request) {
            requests_.push_back(request);
            return answer_;
        });
    }
    void TearDown() override { forms::SetMessageBoxSeam(previous_); }

    forms::Answer answer_ = forms::Answer::Yes;
    std::vector<forms::MessageBoxRequest> requests_;
    forms::MessageBoxSeam previous_;
};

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
    forms::SetLibraryFolderForTesting("");
    answer_ = forms::Answer::Ok;
    ASSERT_EQ(showSample(), 1) << "the runtime installed no handler";
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].caption, QString::fromUtf8("警告エラー"));
    EXPECT_EQ(requests_[0].text, QString::fromUtf8("エラーコード＝10"));
    EXPECT_EQ(requests_[0].buttons, forms::Buttons::Ok);
    EXPECT_EQ(requests_[0].icon, forms::Icon::Exclamation);
}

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
    ASSERT_FALSE(forms::HasDisplay());
    testing::internal::CaptureStderr();
    const auto answer = forms::ShowMessageBox(nullptr, forms::Cp932("題"), forms::Cp932("本文"),
                                              GetParam().buttons, forms::Icon::Exclamation);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_NE(err.find("題"), std::string::npos);
    EXPECT_NE(err.find("本文"), std::string::npos);
}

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
    std::filesystem::current_path(path.parent_path());
    EXPECT_TRUE(forms::OpenDocument("zerkon-forms-help.chm"));
    accept_ = false;
    EXPECT_FALSE(forms::OpenDocument("zerkon-forms-help.chm"));
    std::filesystem::current_path(cwd);
    std::filesystem::remove(path);
    EXPECT_EQ(opened_, (std::vector<std::string>(2, path.string())));
}

TEST_F(Documents, MissingDocumentFailsWithoutAViewer) {
    EXPECT_FALSE(forms::OpenDocument("/nonexistent/zerkon.chm"));
    EXPECT_FALSE(forms::OpenDocument(std::filesystem::temp_directory_path().string()));
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
