// What the engine tests share: a fixture that starts every test with an
// empty compile cache and records the message boxes instead of showing them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "engine/engine.h"
#include "ostrel.h"
#include "textcodec.h"

namespace ostrel::test {

// The boxes the library showed, as the user would read them (UTF-8).
using zerkon::testing::RecordBox;
using zerkon::testing::RecordedBox;
inline std::vector<RecordedBox> &recordedBoxes = zerkon::testing::RecordedBoxes();

// UTF-8 text as code page 932 bytes, the way a caller hands a formula over.
inline std::string Cp932(const std::string &utf8) {
    return zerkon::text::Convert(utf8, "UTF-8", "CP932");
}

// The box a row expects: none, or a fatal or warning box for a code.
enum class BoxKind { None, Fatal, Warning };
struct ExpectedBox {
    BoxKind kind;
    int code;
};
constexpr ExpectedBox kNoBox{BoxKind::None, 0};
constexpr ExpectedBox FatalBox(int code) { return {BoxKind::Fatal, code}; }
constexpr ExpectedBox WarningBox(int code) { return {BoxKind::Warning, code}; }

// A value that a row expects, or none when nothing may be delivered.
using ExpectedValue = std::optional<double>;
constexpr std::nullopt_t kNoValue = std::nullopt;
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recordedBoxes.clear();
        previousHandler_ = Num_Form_SetMessageBox(RecordBox);
        engine::ForgetCompiledFormula();
    }
    void TearDown() override { Num_Form_SetMessageBox(previousHandler_); }

  private:
    OstrelMessageBoxHandler previousHandler_ = nullptr;
};

template <typename Param>
class EngineTableTest : public EngineTest, public ::testing::WithParamInterface<Param> {};

// Exactly the expected box, or none, was shown.
inline void ExpectBoxes(const ExpectedBox &expected) {
    if (expected.kind == BoxKind::None) {
        EXPECT_TRUE(recordedBoxes.empty()) << "unexpected box: " << recordedBoxes.front().text;
        return;
    }
    ASSERT_EQ(recordedBoxes.size(), 1u);
    const RecordedBox &box = recordedBoxes.front();
    const bool fatal = expected.kind == BoxKind::Fatal;
    EXPECT_EQ(box.title, fatal ? "致命的エラー" : "警告エラー");
    EXPECT_EQ(box.icon, fatal ? OSTREL_ICON_ERROR : OSTREL_ICON_WARNING);
    EXPECT_EQ(box.text.rfind("エラーコード＝" + std::to_string(expected.code) + "  ", 0), 0u)
        << box.text;
}

// Values agree when both are NaN or within a few units in the last place.
inline void ExpectSameValue(double actual, double expected) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_DOUBLE_EQ(actual, expected);
    }
}

// A row name from free text: letters and digits kept, the rest as "_".
inline std::string RowName(const std::string &name) {
    std::string out;
    for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

}  // namespace ostrel::test
