// The host's progress hook (Num_Form_SetProgress) on every search entry:
// a handler that lets the search go on changes nothing, byte for byte; a
// handler that stops it, at whichever of its questions, ends the search
// with 125, no box and no roots reported as complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "ostrel.h"

namespace {

constexpr int32_t kStoppedByHost = OSTREL_STOPPED_BY_HOST;
constexpr int kRoom = 17;  // what the form programs hand over
// Fills the root list before each search, so that a write beyond the count shows when two outcomes
// are compared, and unwritten entries compare equal.
constexpr double kGuard = -777.25;
constexpr int32_t kGuardFlag = -7;

// What the handler was asked and when it stops: at its stopAt-th question
// (0: never).
struct Questions {
    std::vector<double> done;
    size_t stopAt = 0;
};
// Global because the handler is a plain function that receives only the share done. RunWithHandler
// resets it before a run, and the tests read it afterwards, until the next run.
Questions questions;

// Records the question before deciding, so the one that stops the search is counted too. With
// stopAt 3 the third question gives 1, and so would a fourth, which would leave four entries for
// the caller to notice.
int AskedByTheSearch(double done) {
    questions.done.push_back(done);
    return questions.stopAt != 0 && questions.done.size() >= questions.stopAt ? 1 : 0;
}

enum class Entry { Brent, BrentEx, BrentVB1, BrentAll, Secant, Secant1 };

struct Call {
    const char *name;
    Entry entry;
    const char *formula;
    double a, b;  // xlow and xhigh, or t0 and t1
    double h;     // the secant's decrement; BrentEx's interval count
    double fixed; // Secant1's x
};
// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Call &call, std::ostream *out) { *out << call.name; }

// Everything a search leaves to its caller, the untouched room included,
// and the boxes it showed.
struct Outcome {
    int32_t code = 0;
    int32_t count = -7;
    double roots[kRoom];
    int32_t flags[kRoom];
    // Read after every entry, not just BrentVB1, so that a search disturbing this list also makes
    // outcomes differ.
    double internal[10];  // Brent_VB2's list
    std::vector<std::string> boxes;

    // Compares doubles by their bytes: 0.0 and -0.0 differ, while a NaN equals one with the same
    // bits. Whole arrays are compared, so both must be filled before the search.
    bool operator==(const Outcome &other) const {
        return code == other.code && count == other.count && std::memcmp(roots, other.roots, sizeof roots) == 0 &&
               std::memcmp(flags, other.flags, sizeof flags) == 0 &&
               std::memcmp(internal, other.internal, sizeof internal) == 0 && boxes == other.boxes;
    }
};

// The recorder lives only as long as this call, so the boxes are copied into the outcome before it
// returns.
Outcome RunSearch(const Call &call) {
    zerkon::testing::BoxRecorder recorder;
    Outcome o;
    std::fill(std::begin(o.roots), std::end(o.roots), kGuard);
    std::fill(std::begin(o.flags), std::end(o.flags), kGuardFlag);
    switch (call.entry) {
    case Entry::Brent: o.code = Brent(call.formula, call.a, call.b, 0, 0, &o.count, o.roots); break;
    case Entry::BrentEx:
        o.code = BrentEx(call.formula, static_cast<int32_t>(call.h), call.a, call.b, 0, 0, &o.count, o.roots);
        break;
    case Entry::BrentVB1: o.code = Brent_VB1(call.formula, call.a, call.b, 0, 0, &o.count); break;
    case Entry::BrentAll: o.code = BrentAll(call.formula, call.a, call.b, 0, 0, kRoom, &o.count, o.roots, o.flags); break;
    case Entry::Secant: o.code = Secant(call.formula, call.a, call.b, call.h, 0, 0, &o.count, o.roots); break;
    case Entry::Secant1: o.code = Secant1(call.formula, call.a, call.b, call.h, call.fixed, 0, &o.count, o.roots); break;
    }
    for (int16_t i = 0; i < 10; ++i) o.internal[i] = Brent_VB2(i);
    for (const auto &box : zerkon::testing::RecordedBoxes()) o.boxes.push_back(box.title + box.text);
    return o;
}

// Clears the questions, installs the handler for one search and puts the previous one back. The
// check on the second call fails if the search left a different handler installed.
Outcome RunWithHandler(const Call &call, size_t stopAt) {
    questions = Questions{{}, stopAt};
    const OstrelProgressHandler previous = Num_Form_SetProgress(&AskedByTheSearch);
    Outcome o = RunSearch(call);
    EXPECT_EQ(Num_Form_SetProgress(previous), &AskedByTheSearch);
    return o;
}

class SearchWithProgress : public testing::TestWithParam<Call> {};

TEST_P(SearchWithProgress, AHandlerThatGoesOnChangesNothing) {
    const Call &call = GetParam();
    const Outcome without = RunSearch(call);
    const Outcome with = RunWithHandler(call, 0);
    EXPECT_TRUE(with == without) << "code " << with.code << " / " << without.code << ", count " << with.count
                                 << " / " << without.count;
    ASSERT_FALSE(questions.done.empty()) << "asked at the first evaluation";
    EXPECT_EQ(questions.done.front(), 0.0);
    for (double done : questions.done) {
        EXPECT_GE(done, 0.0);
        EXPECT_LE(done, 1.0);
    }
    // And the next search without a handler is as ever.
    EXPECT_TRUE(RunSearch(call) == without);
}

TEST_P(SearchWithProgress, StoppedAtAnyQuestionItEndsWith125AndNoBox) {
    const Call &call = GetParam();
    const Outcome complete = RunSearch(call);
    RunWithHandler(call, 0);
    const size_t asked = questions.done.size();
    std::vector<size_t> stops;
    // Up to 120 questions, each one is tried as the stop. Beyond that five are enough: with 300
    // asked, the stops are 1, 2, 3, 150 and 300.
    for (size_t k = 1; k <= asked; ++k)
        if (asked <= 120 || k <= 3 || k == asked / 2 || k == asked) stops.push_back(k);
    for (size_t k : stops) {
        const Outcome stopped = RunWithHandler(call, k);
        EXPECT_EQ(stopped.code, kStoppedByHost) << "stopped at question " << k;
        EXPECT_EQ(stopped.count, 0) << "stopped at question " << k;
        EXPECT_TRUE(stopped.boxes.empty()) << "stopped at question " << k;
        // The handler records every call, so a size of exactly k shows both that the stop was
        // reached and that the search asked no further.
        EXPECT_EQ(questions.done.size(), k) << "nothing asked after the stop";
    }
    EXPECT_TRUE(RunSearch(call) == complete) << "a stopped search leaves nothing behind";
}

// The tan(x) case has 19 zeros between -30 and 30, from -9 pi to 9 pi, against the 17 entries of
// kRoom.
INSTANTIATE_TEST_SUITE_P(
    Entries, SearchWithProgress,
    testing::Values(Call{"BrentCubic", Entry::Brent, "x^3-3*x+1", -10, 10, 0, 0},
                    Call{"BrentBothPasses", Entry::Brent, "x*x+1", -10, 10, 0, 0},
                    Call{"BrentWarningBeyondTheBound", Entry::Brent, "sqrt(1-x)-0.5", 0, 1, 0, 0},
                    Call{"BrentTenthRoot", Entry::Brent, "sin(10*x)", -10, 10, 0, 0},
                    Call{"BrentExOnScanPoint", Entry::BrentEx, "x", -1, 1, 4, 0},
                    Call{"BrentVB1Cubic", Entry::BrentVB1, "x^3-3*x+1", -10, 10, 0, 0},
                    Call{"BrentAllTouching", Entry::BrentAll, "cos(x)+1", -10, 10, 0, 0},
                    Call{"BrentAllPoleAndMoreThanTheRoom", Entry::BrentAll, "tan(x)", -30, 30, 0, 0},
                    Call{"SecantWithMirror", Entry::Secant, "x*x-2", 1, 2, 0.1, 0},
                    Call{"SecantWithoutConvergence", Entry::Secant, "x*x+1", 1, 2, 0.1, 0},
                    Call{"SecantOfY", Entry::Secant1, "y-2*x", 0, 1, 0.1, 1}),
    [](const testing::TestParamInfo<Call> &info) { return std::string(info.param.name); });

TEST(SearchProgress, BrentsShareGrowsThroughBothPasses) {
    // A width of 200 gives the first pass about 20,000 points and the second ten times as many,
    // enough for some questions to fall inside the narrow windows below.
    const Call noRoot{"", Entry::Brent, "x*x+1", -100, 100, 0, 0};
    const Outcome o = RunWithHandler(noRoot, 0);
    EXPECT_EQ(o.code, 0);
    const std::vector<double> &done = questions.done;
    ASSERT_GT(done.size(), 100u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    // The first pass is a tenth of the work, the second the rest.
    EXPECT_TRUE(std::any_of(done.begin(), done.end(), [](double d) { return d > 0.05 && d < 0.1; }));
    // Halfway through the second pass the share is 0.1 + 0.9 * 0.5 = 0.55, the middle of this
    // window.
    EXPECT_TRUE(std::any_of(done.begin(), done.end(), [](double d) { return d > 0.5 && d < 0.6; }));
    // The last question need not fall on the last point, so the share is only expected to come
    // close to 1.
    EXPECT_GT(done.back(), 0.99);
}

TEST(SearchProgress, AFormulaThatDoesNotCompileIsStoppedBeforeItsBox) {
    const Call wrong{"", Entry::Brent, "x+", -1, 1, 0, 0};
    EXPECT_EQ(RunSearch(wrong).boxes.size(), 1u);
    // Stopping at question 1 shows that the host is asked before the formula's error is reported:
    // the same search without a handler shows one box.
    const Outcome stopped = RunWithHandler(wrong, 1);
    EXPECT_EQ(stopped.code, kStoppedByHost);
    EXPECT_TRUE(stopped.boxes.empty());
}

// Relies on no handler being installed when it begins, which holds because RunWithHandler restores
// the previous one. It removes its own handler before it ends, for the tests that follow.
TEST(SearchProgress, InstallingReturnsTheHandlerItReplaces) {
    EXPECT_EQ(Num_Form_SetProgress(&AskedByTheSearch), nullptr) << "none at the start";
    EXPECT_EQ(Num_Form_SetProgress(nullptr), &AskedByTheSearch);
    EXPECT_EQ(Num_Form_SetProgress(nullptr), nullptr);
}

}  // namespace
