/*
 * Keeps the library's message boxes in a list as UTF-8 while a fixture is set up, and evaluates
 * formulas for tests. The list is shared by the whole program and emptied at each SetUp.
 */
#include "boxes.h"

#include "textcodec.h"

namespace {

std::vector<RecordedBox> recorded;

void Record(const char *title, const char *text, int icon) {
    recorded.push_back({zerkon::text::Convert(title, "CP932", "UTF-8"),
                        zerkon::text::Convert(text, "CP932", "UTF-8"), icon});
}

}  // namespace

void BoxRecordingTest::SetUp() {
    recorded.clear();
    previous_ = Num_Form_SetMessageBox(Record);
}

void BoxRecordingTest::TearDown() { Num_Form_SetMessageBox(previous_); }

const std::vector<RecordedBox> &BoxRecordingTest::Boxes() { return recorded; }

std::string BoxRecordingTest::FatalText(int code, const std::string &message) {
    // Nothing separates the two: code 12 with "x" ends in "12x".
    return "エラーコード＝" + std::to_string(code) + message;
}

double ValueAt(const char *formula, double x) {
    double value = 0.0;
    EXPECT_EQ(Num_Form_Calc(formula, x, 0.0, 0.0, &value), 0) << formula << " at " << x;
    return value;
}
