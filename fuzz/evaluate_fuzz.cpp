// Any bytes as a formula (code page 932 lead and trail bytes included) at
// any point, through the evaluation entries, which must agree with one
// another:
//   - Num_Form_Calc1 (always compiles) is the reference: a code of the
//     evaluation's classes, the value with 0 or a warning, nothing written
//     with a fatal code, a fatal box only;
//   - Num_Form_Calc gives the same code (109 for the empty text, where the
//     uncached entry reaches the compiler and gives 104), the same value
//     bit for bit with 0 and writes nothing otherwise, both when it
//     compiles and when it reuses the compiled form: at a second point, for
//     a text that normalises to the same, and after another formula took
//     the cache;
//   - Num_Form_CalcA and Num_Form_Calc2 agree with them; CalcA shows
//     warnings too.
//
// Input: the formula, then optionally a zero byte and the parameters: x, y,
// z, a second x, and the choice of the formula that takes the cache in
// between.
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

struct Outcome {
    int code;
    double value;  // kUnwritten when the entry wrote nothing
};

bool SameOutcome(const Outcome &a, const Outcome &b) { return a.code == b.code && SameValue(a.value, b.value); }

// The reference: the always-compiling entry.
Outcome Uncached(const std::string &formula, double x, double y, double z) {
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

Outcome Cached(const std::string &formula, double x, double y, double z) {
    double result = kUnwritten;
    const int code = Num_Form_Calc(formula.c_str(), x, y, z, &result);
    FUZZ_CHECK(IsEvaluationCode(code));
    CheckBoxes(IsEvaluationFatal(code) ? 1 : 0, code);
    return {code, result};
}

Outcome CachedWithWarnings(const std::string &formula, double x, double y, double z) {
    double result = kUnwritten;
    const int code = Num_Form_CalcA(formula.c_str(), x, y, z, &result);
    CheckBoxes(code != 0 ? 1 : 0, code);
    return {code, result};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    InstallBoxRecorder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input = Input::Split(data, size);
    const std::string &formula = input.text;
    const double x = input.Number(1.0);
    const double y = input.Number(2.0);
    const double z = input.Number(3.0);
    const double x2 = input.Number(-0.5);
    const char *other = kOtherFormulas[input.Byte() % (sizeof kOtherFormulas / sizeof kOtherFormulas[0])];
    ForgetBoxes();

    const Outcome reference = Uncached(formula, x, y, z);
    const Outcome expected = Expected(formula, reference);

    // Compiles (the reference emptied the cache), then reuses the tables at
    // a second point.
    FUZZ_CHECK(SameOutcome(Cached(formula, x, y, z), expected));
    const Outcome atSecond = Cached(formula, x2, y, z);
    FUZZ_CHECK(SameOutcome(atSecond, Expected(formula, Uncached(formula, x2, y, z))));

    // The reference emptied the cache again: compile, then reuse for a text
    // that normalises to the same.
    FUZZ_CHECK(SameOutcome(Cached(formula, x, y, z), expected));
    if (!formula.empty() && formula.size() + 2 <= 999) {
        FUZZ_CHECK(SameOutcome(Cached("  " + formula, x, y, z), expected));
    }

    // Another formula takes the cache; the first compiles again.
    double otherValue = kUnwritten;
    Num_Form_Calc(other, x, y, z, &otherValue);
    ForgetBoxes();
    FUZZ_CHECK(SameOutcome(Cached(formula, x, y, z), expected));

    // The entry that shows warnings as well.
    FUZZ_CHECK(SameOutcome(CachedWithWarnings(formula, x, y, z), expected));
    return 0;
}
