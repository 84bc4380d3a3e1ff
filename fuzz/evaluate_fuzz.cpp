// Any bytes as a formula (code page 932 lead and trail bytes included) at
// any point, through the evaluation entries, which must agree with one
// another:
//   - Num_Form_Calc1 (always compiles) is the reference: a code of the
//     evaluation's classes, the value with 0 or a warning, nothing written
//     with a fatal code, a fatal box only;
//   - Num_Form_Calc gives the same code (109 for the empty text, where the
//     uncached entry reaches the compiler and gives 104), the same value
//     bit for bit with 0 and writes nothing otherwise, both when it
//     compiles and records the evaluation and when it replays the record:
//     at other points, for a text that normalises to the same (then typed
//     again), and after another formula took the cache;
//   - Num_Form_CalcA and Num_Form_Calc2 agree with them; CalcA shows
//     warnings too.
//
// Input: the formula, then optionally a zero byte and the parameters: four
// points (x, y, z each), and the choice of the formula that takes the cache
// in between.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "message_boxes.h"
#include "ostrel.h"

namespace {

using namespace zerkon::fuzz;

constexpr double kUnwritten = -123456.789;

const char *const kOtherFormulas[] = {"x*y+z", "sin(x)-y/2", "(x+1)*(x-2)", "sqrt(x)", "1/x", "2^x^y"};

struct Point {
    double x;
    double y;
    double z;
};

constexpr int kPoints = 4;
constexpr Point kDefaultPoints[kPoints] = {{1.0, 2.0, 3.0}, {-0.5, 2.0, 3.0}, {0.25, -1.0, 0.5}, {7.0, 0.0, -2.0}};

struct Outcome {
    int code;
    double value;  // kUnwritten when the entry wrote nothing
};

bool SameOutcome(const Outcome &a, const Outcome &b) { return a.code == b.code && SameValue(a.value, b.value); }

// The reference: the always-compiling entry.
Outcome Uncached(const std::string &formula, const Point &p) {
    const double x = p.x, y = p.y, z = p.z;
    double xyzr[4] = {x, y, z, kUnwritten};
    const int code = Num_Form_Calc1(formula.c_str(), xyzr);
    FUZZ_CHECK(IsEvaluationCode(code));
    FUZZ_CHECK(SameValue(xyzr[0], x) && SameValue(xyzr[1], y) && SameValue(xyzr[2], z));
    if (IsEvaluationFatal(code)) FUZZ_CHECK(SameValue(xyzr[3], kUnwritten));
    CheckBoxes(IsEvaluationFatal(code) ? 1 : 0, code);

    double again[4] = {x, y, z, kUnwritten};
    const int code2 = Num_Form_Calc2(formula.c_str(), again);
    FUZZ_CHECK(code2 == code && SameValue(again[3], xyzr[3]));
    CheckBoxes(IsEvaluationFatal(code) ? 1 : 0, code);
    return {code, xyzr[3]};
}

// What the cached entries must give where the reference gave `reference`.
Outcome Expected(const std::string &formula, const Outcome &reference) {
    if (formula.empty()) return {109, kUnwritten};
    if (reference.code != 0) return {reference.code, kUnwritten};
    return reference;
}

Outcome Cached(const std::string &formula, const Point &p) {
    double result = kUnwritten;
    const int code = Num_Form_Calc(formula.c_str(), p.x, p.y, p.z, &result);
    FUZZ_CHECK(IsEvaluationCode(code));
    CheckBoxes(IsEvaluationFatal(code) ? 1 : 0, code);
    return {code, result};
}

Outcome CachedWithWarnings(const std::string &formula, const Point &p) {
    double result = kUnwritten;
    const int code = Num_Form_CalcA(formula.c_str(), p.x, p.y, p.z, &result);
    CheckBoxes(code != 0 ? 1 : 0, code);
    return {code, result};
}

// An always-compiling call empties the cache.
void ForgetCompiledFormulaByUncachedCall(const char *formula) {
    double xyzr[4] = {0.0, 0.0, 0.0, 0.0};
    Num_Form_Calc1(formula, xyzr);
    ForgetBoxes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    InstallBoxRecorder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input = Input::Split(data, size);
    const std::string &formula = input.text;
    Point points[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        points[i].x = input.Number(kDefaultPoints[i].x);
        points[i].y = input.Number(kDefaultPoints[i].y);
        points[i].z = input.Number(kDefaultPoints[i].z);
    }
    const char *other = kOtherFormulas[input.Byte() % (sizeof kOtherFormulas / sizeof kOtherFormulas[0])];
    ForgetBoxes();

    // The reference at every point; each call empties the cache.
    Outcome expected[kPoints];
    for (int i = 0; i < kPoints; ++i) expected[i] = Expected(formula, Uncached(formula, points[i]));

    // Compiles and records at the first point, replays at the others.
    for (int i = 0; i < kPoints; ++i) FUZZ_CHECK(SameOutcome(Cached(formula, points[i]), expected[i]));

    // A text that normalises to the same replays the record and becomes
    // the typed text; the original text is normalised and replays too.
    if (!formula.empty() && formula.size() + 2 <= 999) {
        const std::string padded = "  " + formula;
        FUZZ_CHECK(SameOutcome(Cached(padded, points[1]), expected[1]));
        FUZZ_CHECK(SameOutcome(Cached(formula, points[2]), expected[2]));
        FUZZ_CHECK(SameOutcome(Cached(padded, points[3]), expected[3]));
        FUZZ_CHECK(SameOutcome(Cached(padded, points[0]), expected[0]));
    }

    // Another formula takes the cache; the first compiles again, at
    // another point this time.
    double otherValue = kUnwritten;
    Num_Form_Calc(other, points[0].x, points[0].y, points[0].z, &otherValue);
    ForgetBoxes();
    FUZZ_CHECK(SameOutcome(Cached(formula, points[3]), expected[3]));
    FUZZ_CHECK(SameOutcome(Cached(formula, points[0]), expected[0]));

    // The entry that shows warnings as well, on the record and compiling.
    FUZZ_CHECK(SameOutcome(CachedWithWarnings(formula, points[1]), expected[1]));
    ForgetCompiledFormulaByUncachedCall(other);
    FUZZ_CHECK(SameOutcome(CachedWithWarnings(formula, points[2]), expected[2]));
    return 0;
}
