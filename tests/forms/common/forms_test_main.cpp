// Main of the forms test programs: the forms Application exists while the
// tests run (not while they are only listed).
#include "forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int savedArgc;
char **savedArgv;

class FormsEnvironment : public testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<zerkon::forms::Application>(savedArgc, savedArgv); }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<zerkon::forms::Application> application_;
};

}  // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; re-running the program keeps Qt's threads out of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    savedArgc = argc;
    savedArgv = argv;
    testing::AddGlobalTestEnvironment(new FormsEnvironment);
    return RUN_ALL_TESTS();
}
