// RunStages under each kind of stop rules: which stage ends the sequence,
// which box is shown, what reaches the caller's result, and what becomes of
// the compile cache.
#include <string>

#include "engine/stages.h"
#include "engine_test_support.h"

namespace ostrel::test {
namespace {

using engine::CompileCache;
using engine::Delivery;
using engine::StopRules;

// Fields: evaluate, emptyIsFatal, showFatal, showWarnings, cache, delivery.

constexpr StopRules kCached{true, true, true, true, CompileCache::kReuse, Delivery::kOnSuccess};
constexpr StopRules kCachedQuiet{true, true, true, false, CompileCache::kReuse, Delivery::kOnSuccess};
constexpr StopRules kArray{true, false, true, false, CompileCache::kForget, Delivery::kUnlessFatal};
constexpr StopRules kSilent{true, false, false, false, CompileCache::kIgnore, Delivery::kUnlessFatal};
constexpr StopRules kTextOnly{false, false, false, false, CompileCache::kIgnore, Delivery::kNever};

const double kDividedByZero = 1.0 / 0.000001;  // what a division by zero gives
const std::string kTooLong(1000, '1');

struct StagesRow {
    const char *name;
    StopRules rules;
    std::string formula;
    int code;
    ExpectedBox box;
    ExpectedValue value;
};

const StagesRow kRows[] = {
    {"CachedValue", kCached, "x*(y+z)", 0, kNoBox, 5.0},
    {"CachedWarningShownNotDelivered", kCached, "1/0", 26, WarningBox(26), kNoValue},
    {"CachedQuietWarningNotDelivered", kCachedQuiet, "1/0", 26, kNoBox, kNoValue},
    {"CachedEmptyIs109", kCached, "", 109, FatalBox(109), kNoValue},
    {"CachedTooLongStopsAtCopy", kCached, kTooLong, 111, FatalBox(111), kNoValue},
    {"CachedBadWordStopsAtNormalise", kCached, "x+q", 100, FatalBox(100), kNoValue},
    {"CachedOpenPairStopsAtCompile", kCached, "x*(y", 103, FatalBox(103), kNoValue},
    {"CachedMissingOperandStopsAtEvaluate", kCached, "x*", 106, FatalBox(106), kNoValue},
    {"ArrayWarningDelivered", kArray, "1/0", 26, kNoBox, kDividedByZero},
    {"ArrayEmptyReachesCompile", kArray, "", 104, FatalBox(104), kNoValue},
    {"ArrayOpenPairShown", kArray, "x*(y", 103, FatalBox(103), kNoValue},
    {"SilentFatalNotShown", kSilent, "x*(y", 103, kNoBox, kNoValue},
    {"SilentWarningDelivered", kSilent, "1/0", 26, kNoBox, kDividedByZero},
    {"TextOnlyNeverEvaluates", kTextOnly, "1/0", 0, kNoBox, kNoValue},
    {"TextOnlyOpenPair", kTextOnly, "x*(y", 103, kNoBox, kNoValue},
    {"TextOnlyTooLong", kTextOnly, kTooLong, 111, kNoBox, kNoValue},
};

class StagesTest : public EngineTableTest<StagesRow> {};

TEST_P(StagesTest, StopsShowsAndDeliversAsItsRulesSay) {
    const StagesRow &row = GetParam();
    constexpr double kUntouched = -12345.0;
    double result = kUntouched;
    const int code = engine::RunStages(row.formula.c_str(), engine::Variables{1.0, 2.0, 3.0}, row.rules,
                                       &result);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(engine::engineState.returnCode, row.code);
    ExpectBoxes(row.box);
    if (row.value) {
        ExpectSameValue(result, *row.value);
    } else {
        EXPECT_EQ(result, kUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StagesTest, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The cache is filled by the cached rules, emptied by a compile that
// replaces its tables, and left alone by the rules that ignore it; a
// reused compile replays at a new point.
TEST_F(EngineTest, CompileCacheFollowsTheRules) {
    const engine::Variables at{1.0, 2.0, 3.0};
    double result = 0.0;
    ASSERT_EQ(engine::RunStages("x+y", at, kCached, &result), 0);
    EXPECT_STREQ(engine::engineState.previousFormula, "x+y");

    ASSERT_EQ(engine::RunStages("x*z", at, kSilent, &result), 0);
    EXPECT_STREQ(engine::engineState.previousFormula, "x+y");
    ASSERT_EQ(engine::RunStages("X + Y", engine::Variables{4.0, 5.0, 0.0}, kCached, &result), 0);
    EXPECT_EQ(result, 9.0);

    ASSERT_EQ(engine::RunStages("x*z", at, kArray, &result), 0);
    EXPECT_STREQ(engine::engineState.previousFormula, "");
}

// A stage that fails never leaves the cache naming its text.
TEST_F(EngineTest, FailedCompileLeavesNoCachedText) {
    double result = 0.0;
    EXPECT_EQ(engine::RunStages("(x", engine::Variables{1.0, 2.0, 3.0}, kCached, &result), 103);
    EXPECT_STREQ(engine::engineState.previousFormula, "");
}

}  // namespace
}  // namespace ostrel::test
