/*
 * Checks the text and font side of the forms runtime: what Print writes to standard output when
 * there is no display, how integers become text, which environment makes HasDisplay true, and
 * which font families the form font names resolve to. The parameterized suites share one shape: a
 * row struct, a PrintTo for it, and a table whose last argument turns the row's name into the test
 * name. The Display suite changes the process environment and puts it back after each row. The
 * first test and the last two rest on settings made before their bodies run: no display, the C
 * numeric locale and a FONTCONFIG_FILE variable.
 */
#include "forms.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <climits>
#include <clocale>
#include <cstdlib>

namespace {

namespace forms = zerkon::forms;

TEST(Print, WithoutDisplayGoesToStandardOutputAsUtf8) {
    ASSERT_FALSE(forms::HasDisplay());
    testing::internal::CaptureStdout();
    forms::Print(forms::Cp932("方程式     ＝ ") + "x*sin(1/x)+0.2");
    forms::Print("");
    forms::Stop();  // nothing to wait for without the window
    // Print ends its text with a line feed, so the empty second call accounts for the second \n
    // and Stop adds nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "方程式     ＝ x*sin(1/x)+0.2\n\n");
}

struct IntegerCase {
    const char *name;
    std::int32_t value;
    const char *text;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const IntegerCase &row, std::ostream *out) { *out << row.name; }


class IntegerItem : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerItem, HasNoBlankInFront) { EXPECT_EQ(forms::IntegerItem(GetParam().value), GetParam().text); }

// INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
// overflow on the Lowest row.
INSTANTIATE_TEST_SUITE_P(Table, IntegerItem,
                         testing::Values(IntegerCase{"Zero", 0, "0"}, IntegerCase{"Positive", 10, "10"},
                                         IntegerCase{"Negative", -32768, "-32768"},
                                         IntegerCase{"Lowest", INT32_MIN, "-2147483648"}),
                         [](const testing::TestParamInfo<IntegerCase> &info) {
                             return std::string(info.param.name);
                         });

struct DisplayCase {
    const char *name;
    const char *platform;  // nullptr: unset
    const char *display;
    bool hasDisplay;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const DisplayCase &row, std::ostream *out) { *out << row.name; }


class Display : public testing::TestWithParam<DisplayCase> {
protected:
    // An empty optional records a variable that was not set, which is kept apart from one set to
    // an empty string.
    void SetUp() override {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char *value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto &[name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // A null value removes the variable, while "" sets it to nothing; the NoDisplay and
    // EmptyDisplay rows need that difference.
    static void Set(const char *name, const char *value) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(Display, DecidesWhereOutputGoes) {
    Set("QT_QPA_PLATFORM", GetParam().platform);
    Set("DISPLAY", GetParam().display);
    // Cleared for every row, so that the answer rests on the row's own two values and not on the
    // user's session.
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(forms::HasDisplay(), GetParam().hasDisplay);
}

// Offscreen and Minimal keep DISPLAY at :0 and still expect false, so the platform name outweighs
// the display.
INSTANTIATE_TEST_SUITE_P(Table, Display,
                         testing::Values(DisplayCase{"X", nullptr, ":0", true},
                                         DisplayCase{"XcbAsked", "xcb", ":0", true},
                                         DisplayCase{"Offscreen", "offscreen", ":0", false},
                                         DisplayCase{"Minimal", "minimal", ":0", false},
                                         DisplayCase{"NoDisplay", nullptr, nullptr, false},
                                         DisplayCase{"EmptyDisplay", nullptr, "", false}),
                         [](const testing::TestParamInfo<DisplayCase> &info) {
                             return std::string(info.param.name);
                         });

struct FontCase {
    const char *name;
    const char *formFont;
    const char *family;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const FontCase &row, std::ostream *out) { *out << row.name; }


class FormFont : public testing::TestWithParam<FontCase> {};

TEST_P(FormFont, ResolvesToAJapaneseFont) {
    QFont font(QString::fromUtf8(GetParam().formFont));
    font.setPixelSize(12);
    // QFontInfo reports the font that was really matched; QFont::family would only give back the
    // name asked for.
    EXPECT_EQ(QFontInfo(font).family(), QString(GetParam().family));
    EXPECT_TRUE(QFontMetrics(font).inFont(QChar(u'方')));
}

INSTANTIATE_TEST_SUITE_P(Table, FormFont,
                         testing::Values(FontCase{"UiGothic", "MS UI Gothic", "IPAPGothic"},
                                         FontCase{"ProportionalGothic", "ＭＳ Ｐゴシック", "IPAPGothic"},
                                         FontCase{"FixedGothic", "ＭＳ ゴシック", "IPAGothic"}),
                         [](const testing::TestParamInfo<FontCase> &info) { return std::string(info.param.name); });

// The library reads the numbers of a formula with strtod: whatever the
// user's locale, a point must stay the decimal point in a form program.
TEST(Locale, NumbersKeepTheCNotation) {
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    // 0.25 is exact in binary, so plain equality holds. With a decimal comma strtod would stop at
    // the point and give 0.
    EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
}

TEST(FontConfig, ProgramsUseTheProjectsAliases) {
    const char *file = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(file, nullptr);
    // The two parts are joined without a separator, so ProgramFolder has to end in a slash.
    EXPECT_EQ(std::string(file), forms::ProgramFolder() + "fonts/zerkon-fonts.conf");
}

}  // namespace
