// Main of the plot library's tests: a GUI application that draws offscreen
// (the fonts of the labels need one) while the tests run, and nothing of
// the forms.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override {
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 3;
    char name_[16] = "forms_plot_test";
    char option_[16] = "-platform";
    char platform_[16] = "offscreen";
    char *argv_[4] = {name_, option_, platform_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return RUN_ALL_TESTS();
}
