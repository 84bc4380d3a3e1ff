// The sign-change scan and BrentAll's grid evaluate their points ahead in
// arrays; with that turned off they evaluate each through Num_Form_Calc.
// Both ways must give the same search: the same code, count, roots (and
// multiplicities) to the bit, the same boxes, and the same questions to the
// host's progress hook, up to the same point where the hook stops the
// search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "boxes.h"
#include "ostrel.h"
#include "roots/search_state.h"

namespace {

enum class Entry { Brent, BrentEx, BrentAll };

struct AheadCase {
    const char *name;
    Entry entry;
    const char *formula;
    int32_t n;  // BrentEx only
    double xlow;
    double xhigh;
    double y;
    double z;
};

void PrintTo(const AheadCase &c, std::ostream *os) { *os << c.name; }

// The questions the hook was asked, and the question at which it stops the
// search (0: never).
std::vector<double> questions;
size_t stopAtQuestion = 0;

int RecordQuestion(double done) {
    questions.push_back(done);
    return questions.size() == stopAtQuestion ? 1 : 0;
}

struct Search {
    int32_t code;
    int32_t count;
    std::vector<uint64_t> rootBits;
    std::vector<std::string> boxes;
    std::vector<double> questions;
};

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

class ScanAheadTest : public BoxRecordingTest, public ::testing::WithParamInterface<AheadCase> {
protected:
    void TearDown() override {
        ostrel::roots::searchesEvaluateAhead = true;
        Num_Form_SetProgress(nullptr);
        BoxRecordingTest::TearDown();
    }

    // The search of c, ahead or point by point; the boxes it added.
    static Search Run(const AheadCase &c, bool ahead, bool withHook) {
        ostrel::roots::searchesEvaluateAhead = ahead;
        questions.clear();
        Num_Form_SetProgress(withHook ? RecordQuestion : nullptr);
        const size_t boxesBefore = Boxes().size();
        Search s{};
        double roots[100];
        int32_t multiplicity[100] = {};
        s.count = -1;
        switch (c.entry) {
        case Entry::Brent:
            s.code = Brent(c.formula, c.xlow, c.xhigh, c.y, c.z, &s.count, roots);
            break;
        case Entry::BrentEx:
            s.code = BrentEx(c.formula, c.n, c.xlow, c.xhigh, c.y, c.z, &s.count, roots);
            break;
        case Entry::BrentAll:
            s.code = BrentAll(c.formula, c.xlow, c.xhigh, c.y, c.z, 100, &s.count, roots, multiplicity);
            break;
        }
        for (int32_t i = 0; i < s.count && i < 100; ++i) {
            s.rootBits.push_back(Bits(roots[i]));
            s.rootBits.push_back(static_cast<uint64_t>(multiplicity[i]));
        }
        for (size_t i = boxesBefore; i < Boxes().size(); ++i) s.boxes.push_back(Boxes()[i].text);
        s.questions = questions;
        Num_Form_SetProgress(nullptr);
        return s;
    }

    static void ExpectSame(const Search &ahead, const Search &single, const std::string &how) {
        EXPECT_EQ(ahead.code, single.code) << how;
        EXPECT_EQ(ahead.count, single.count) << how;
        EXPECT_EQ(ahead.rootBits, single.rootBits) << how;
        EXPECT_EQ(ahead.boxes, single.boxes) << how;
        EXPECT_EQ(ahead.questions, single.questions) << how;
    }
};

TEST_P(ScanAheadTest, SameSearchAsPointByPoint) {
    const AheadCase &c = GetParam();
    // Twice each: the first search of a formula compiles it on its first
    // point, the second finds it compiled.
    for (int round = 0; round < 2; ++round) {
        stopAtQuestion = 0;
        ExpectSame(Run(c, true, false), Run(c, false, false), "without the hook");
        const Search single = Run(c, false, true);
        ExpectSame(Run(c, true, true), single, "with a hook that goes on");
        // Stopped at the first question, at the second (256 points on) and
        // at the last the search asks.
        for (size_t stop : {size_t{1}, size_t{2}, single.questions.size()}) {
            stopAtQuestion = stop;
            ExpectSame(Run(c, true, true), Run(c, false, true), "stopped at question " + std::to_string(stop));
        }
    }
}

const AheadCase kAheadCases[] = {
    {"Cubic", Entry::Brent, "x^3-3*x+1", 0, -10, 10, 0, 0},
    {"NoRootBothPasses", Entry::Brent, "x*x+1", 0, -10, 10, 0, 0},
    {"TypedDifferently", Entry::Brent, "X * x + 1", 0, -10, 10, 0, 0},
    {"FixedYAndZ", Entry::Brent, "x*y-z+sin(x*z)", 0, -5, 5, 2, 0.5},
    {"TenthRootEndsTheSearch", Entry::Brent, "sin(3*x)", 0, -10, 10, 0, 0},
    {"WarningsOverHalfTheRange", Entry::Brent, "sqrt(1-x)-0.5+log(x+3)", 0, -5, 2, 0, 0},
    {"DivisionByZeroOnAScanPoint", Entry::BrentEx, "1/x-0.5+x", 8, -1, 1, 0, 0},
    {"BracketSpansPointWithoutValue", Entry::BrentEx, "(x-0.2)*(x+2)+0*sqrt(x*x-0.01)", 8, -1, 1, 0, 0},
    {"SecondPassFindsNarrowPair", Entry::Brent, "(x-0.502)*(x-0.509)", 0, -1, 1, 0, 0},
    {"StepsThatDoNotFillAChunk", Entry::BrentEx, "x^2-0.3", 70, -1, 1, 0, 0},
    {"NoValueAnywhere", Entry::Brent, "sqrt(0-1-x*x)", 0, -1, 1, 0, 0},
    {"WrongFormula", Entry::Brent, "x+sgn(x)", 0, -1, 1, 0, 0},
    {"LongSum", Entry::BrentEx,
     "x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x-30*x+x*x-0.25", 50, -1, 1, 0, 0},
    {"AllRootsCubic", Entry::BrentAll, "x^3-3*x+1", 0, -10, 10, 0, 0},
    {"AllRootsManyRoots", Entry::BrentAll, "sin(10*x)", 0, -10, 10, 0, 0},
    {"AllRootsDomainEdges", Entry::BrentAll, "sqrt(1-x*x)", 0, -1.3, 1.7, 0, 0},
    {"AllRootsPoles", Entry::BrentAll, "tan(x)*y-z", 0, 1, 4, 2, 0.5},
    {"AllRootsDoubleRoot", Entry::BrentAll, "(x-1)*(x-1)*(x+2)", 0, -3, 3, 0, 0},
    {"AllRootsBoundsFewDoublesApart", Entry::BrentAll, "x-1", 0, 1.0, 1.0000000000000009, 0, 0},
    {"AllRootsWrongFormula", Entry::BrentAll, "x+sgn(x)", 0, -1, 1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Searches, ScanAheadTest, ::testing::ValuesIn(kAheadCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
