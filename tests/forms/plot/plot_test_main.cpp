// Main of the plot library's tests: a GUI application that draws offscreen
// (the fonts of the labels need one) while the tests run, and nothing of
// the forms.
#include "plot.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<zerkon::plot::OffscreenApplication>(); }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<zerkon::plot::OffscreenApplication> application_;
};

}  // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return RUN_ALL_TESTS();
}
