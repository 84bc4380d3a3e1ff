/*
 * Keeps one recorder alive from SetUp to TearDown, and lets ValueAt report a non-zero evaluation
 * code without ending the test, so it still returns a value.
 */
#include "boxes.h"

void BoxRecordingTest::SetUp() { recorder_.emplace(); }

void BoxRecordingTest::TearDown() { recorder_.reset(); }

const std::vector<RecordedBox> &BoxRecordingTest::Boxes() { return zerkon::testing::RecordedBoxes(); }

std::string BoxRecordingTest::FatalText(int code, const std::string &message) {
    return zerkon::testing::kCodePrefix + std::to_string(code) + message;
}

double ValueAt(const char *formula, double x) {
    double value = 0.0;
    EXPECT_EQ(Num_Form_Calc(formula, x, 0.0, 0.0, &value), 0) << formula << " at " << x;
    return value;
}
