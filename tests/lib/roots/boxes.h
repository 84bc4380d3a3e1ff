// A fixture that records the library's message boxes instead of showing
// them, so that a test can check which boxes a search showed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "ostrel.h"

using zerkon::testing::RecordedBox;

class BoxRecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The boxes shown since the test began.
    static const std::vector<RecordedBox> &Boxes();

    // The text the fatal box of code shows: "エラーコード＝", the code and the
    // message (UTF-8).
    static std::string FatalText(int code, const std::string &message);

private:
    std::optional<zerkon::testing::BoxRecorder> recorder_;
};

// The value of formula at x (y = z = 0) as the library computes it, for
// checking residuals; fails the test when the formula has no value there.
double ValueAt(const char *formula, double x);
