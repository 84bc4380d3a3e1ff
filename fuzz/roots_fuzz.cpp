// Any formula and any bounds through the root searches, with a bound on
// the work per input: Brent and Brent_VB1 get a range at most 2 wide
// (about 2200 scan points), BrentEx at most 4096 intervals of any range,
// BrentAll its own budget of 50000 evaluations, Secant and Secant1 their own
// 14 steps. Every search must
//   - give 0, a warning or a fatal code of the classes it documents,
//     and a fatal box exactly when the code is fatal;
//   - write a count of 0 to 10 (BrentAll: at least 0, warning 31 when it
//     reached its budget, else warning 30 exactly when the count is above
//     the capacity; Secant: 0 to 2);
//   - store each root within [xlow, xhigh] with |f(root)| <= 0.006 by
//     Num_Form_Calc (BrentAll: in ascending order, each flagged 1 or 2);
//   - write nothing past the roots it counts (guard values) and write no
//     count or root after a fatal code;
//   - Brent_VB1 finds what Brent finds.
//
// Input: the formula, then optionally a zero byte and the parameters: the
// search, xlow, the width or xhigh, y, z, the interval count or capacity.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "message_boxes.h"
#include "ostrel.h"

namespace {

using namespace zerkon::fuzz;

constexpr int kListSize = 17;  // what the form programs pass
constexpr double kGuard = -987654.321;
constexpr int32_t kCountGuard = -77;
constexpr double kTolerance = 0.006;
constexpr double kWidestScan = 2.0;
constexpr int16_t kMostIntervals = 4096;

struct RootList {
    int32_t count = kCountGuard;
    double roots[kListSize];
    int32_t flags[kListSize];
    RootList() {
        for (int i = 0; i < kListSize; ++i) {
            roots[i] = kGuard;
            flags[i] = kCountGuard;
        }
    }
    void CheckGuardsFrom(int first) const {
        for (int i = first; i < kListSize; ++i) {
            FUZZ_CHECK(SameValue(roots[i], kGuard));
            FUZZ_CHECK(flags[i] == kCountGuard);
        }
    }
};

// The codes a scanning search may return: what its last evaluation gave,
// or one of its own argument refusals.
bool IsSearchCode(int code) { return IsEvaluationCode(code) || code == 101 || code == 110; }

// |f(root)| <= 0.006 as Num_Form_Calc computes it, x varying.
void CheckResidual(const std::string &formula, double root, double y, double z) {
    double value = std::numeric_limits<double>::quiet_NaN();
    const int code = Num_Form_Calc(formula.c_str(), root, y, z, &value);
    FUZZ_CHECK(code == 0);
    FUZZ_CHECK(std::fabs(value) <= kTolerance);
    ForgetBoxes();
}

// The bounds and fixed values of one scan.
struct ScanRange {
    double xlow;
    double xhigh;
    double y;
    double z;
};

void CheckScanResult(int code, const RootList &list, const std::string &formula, const ScanRange &r) {
    FUZZ_CHECK(IsSearchCode(code));
    CheckBoxes(code >= 100 ? 1 : 0, code);
    // After a fatal code the count stays 0; the list is written only below
    // the count.
    FUZZ_CHECK(list.count >= 0 && list.count <= 10);
    if (code >= 100) FUZZ_CHECK(list.count == 0);
    for (int i = 0; i < list.count; ++i) {
        FUZZ_CHECK(list.roots[i] >= r.xlow && list.roots[i] <= r.xhigh);
        CheckResidual(formula, list.roots[i], r.y, r.z);
    }
    list.CheckGuardsFrom(list.count);
}

// xlow + a width of at most kWidestScan, or a bound given as it is (which
// the search must refuse or finish quickly: a bound not finite, out of
// order, or so large that the step no longer moves x).
double UpperBound(Input &input, double xlow) {
    const uint8_t how = input.Byte(0);
    const double raw = input.Number(1.0);
    if (how % 4 == 3) {
        // As given, when the range stays narrow or the search refuses it.
        if (!(raw > xlow) || !std::isfinite(raw) || raw - xlow <= kWidestScan) return raw;
        if (xlow + 0.001 == xlow) return raw;
        return xlow + kWidestScan;
    }
    const double width = std::isfinite(raw) ? std::fmod(std::fabs(raw), kWidestScan) : raw;
    return xlow + (how % 4 == 2 ? -width : width);
}

// The range of a Brent scan: xlow, then the upper bound, y and z.
ScanRange ReadBrentRange(Input &input) {
    ScanRange r{};
    r.xlow = input.Number(-1.0);
    r.xhigh = UpperBound(input, r.xlow);
    r.y = input.Number(0.0);
    r.z = input.Number(0.0);
    return r;
}

void RunBrent(const std::string &formula, Input &input) {
    const ScanRange r = ReadBrentRange(input);
    RootList list;
    const int code = Brent(formula.c_str(), r.xlow, r.xhigh, r.y, r.z, &list.count, list.roots);
    CheckScanResult(code, list, formula, r);
}

void RunBrentVB(const std::string &formula, Input &input) {
    const ScanRange r = ReadBrentRange(input);
    RootList list;
    const int code = Brent_VB1(formula.c_str(), r.xlow, r.xhigh, r.y, r.z, &list.count);
    for (int i = 0; i < list.count; ++i) list.roots[i] = Brent_VB2(static_cast<int16_t>(i));
    CheckScanResult(code, list, formula, r);
    // The same search as Brent on the library's own list.
    RootList own;
    const int ownCode = Brent(formula.c_str(), r.xlow, r.xhigh, r.y, r.z, &own.count, own.roots);
    ForgetBoxes();
    FUZZ_CHECK(ownCode == code && own.count == list.count);
    for (int i = 0; i < list.count; ++i) FUZZ_CHECK(SameValue(own.roots[i], list.roots[i]));
    // Indices outside the list name no entry.
    FUZZ_CHECK(Brent_VB2(-1) == 0.0 && Brent_VB2(10) == 0.0 && Brent_VB2(INT16_MIN) == 0.0);
}

void RunBrentEx(const std::string &formula, Input &input) {
    ScanRange r{};
    r.xlow = input.Number(-10.0);
    r.xhigh = input.Number(10.0);
    r.y = input.Number(0.0);
    r.z = input.Number(0.0);
    // The search reads the low 16 bits as a signed count; keep it at most
    // kMostIntervals and let the upper half be anything.
    const uint32_t word = input.Word(100);
    auto intervals = static_cast<int16_t>(word & 0xFFFFu);
    if (intervals > kMostIntervals) intervals = static_cast<int16_t>(intervals % kMostIntervals);
    const auto n = static_cast<int32_t>((word & 0xFFFF0000u) | static_cast<uint16_t>(intervals));
    RootList list;
    const int code = BrentEx(formula.c_str(), n, r.xlow, r.xhigh, r.y, r.z, &list.count, list.roots);
    CheckScanResult(code, list, formula, r);
    if (intervals <= 0) FUZZ_CHECK(code == 110);
}

void RunBrentAll(const std::string &formula, Input &input) {
    const double xlow = input.Number(-10.0);
    const double xhigh = input.Number(10.0);
    const double y = input.Number(0.0);
    const double z = input.Number(0.0);
    const auto capacity = static_cast<int32_t>(static_cast<int8_t>(input.Byte(10)));
    const bool withFlags = input.Byte(1) % 2 == 1;
    // A negative capacity is passed as it is (refused with 110); a larger
    // one than the list holds is cut to the list.
    const int32_t passed = capacity > kListSize ? kListSize : capacity;
    RootList list;
    const int code = BrentAll(formula.c_str(), xlow, xhigh, y, z, passed, &list.count, list.roots,
                              withFlags ? list.flags : nullptr);
    FUZZ_CHECK(code == 0 || code == 30 || code == 31 || code == 101 || code == 109 || code == 110 || IsEvaluationFatal(code));
    CheckBoxes(code >= 100 ? 1 : 0, code);
    if (passed < 0) FUZZ_CHECK(code == 110 || code == 109 || code == 101);
    FUZZ_CHECK(list.count >= 0);
    if (code >= 100) FUZZ_CHECK(list.count == 0);
    // 31 (the budget reached) comes before 30 (more roots than room).
    if (code == 0) FUZZ_CHECK(list.count <= passed);
    if (code == 30) FUZZ_CHECK(list.count > passed);
    const int room = passed < 0 ? 0 : passed;
    const int stored = list.count < room ? list.count : room;
    for (int i = 0; i < stored; ++i) {
        FUZZ_CHECK(std::isfinite(list.roots[i]));
        FUZZ_CHECK(list.roots[i] >= xlow && list.roots[i] <= xhigh);
        if (i > 0) FUZZ_CHECK(list.roots[i - 1] < list.roots[i]);
        if (withFlags) FUZZ_CHECK(list.flags[i] == 1 || list.flags[i] == 2);
        double value = 0.0;
        FUZZ_CHECK(Num_Form_Calc(formula.c_str(), list.roots[i], y, z, &value) == 0);
        ForgetBoxes();
    }
    for (int i = stored; i < kListSize; ++i) {
        FUZZ_CHECK(SameValue(list.roots[i], kGuard));
        FUZZ_CHECK(list.flags[i] == kCountGuard);
    }
}

void RunSecant(const std::string &formula, Input &input, bool variesY) {
    const double t0 = input.Number(0.0);
    const double t1 = input.Number(1.0);
    const double h = input.Number(0.01);
    const double fixed = input.Number(0.0);
    const double z = input.Number(0.0);
    RootList list;
    const int code = variesY ? Secant1(formula.c_str(), t0, t1, h, fixed, z, &list.count, list.roots)
                             : Secant(formula.c_str(), t0, t1, h, fixed, z, &list.count, list.roots);
    FUZZ_CHECK(IsEvaluationCode(code));
    CheckBoxes(code >= 100 ? 1 : 0, code);
    FUZZ_CHECK(list.count >= 0 && list.count <= 2);
    if (code != 0) FUZZ_CHECK(list.count == 0);
    for (int i = 0; i < list.count; ++i) {
        double value = std::numeric_limits<double>::quiet_NaN();
        const int at = variesY ? Num_Form_Calc(formula.c_str(), fixed, list.roots[i], z, &value)
                               : Num_Form_Calc(formula.c_str(), list.roots[i], fixed, z, &value);
        FUZZ_CHECK(at == 0 && std::fabs(value) < kTolerance);
        ForgetBoxes();
    }
    list.CheckGuardsFrom(list.count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    InstallBoxRecorder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input input = Input::Split(data, size);
    ForgetBoxes();
    switch (input.Byte(0) % 6) {
        case 0: RunBrent(input.text, input); break;
        case 1: RunBrentEx(input.text, input); break;
        case 2: RunBrentVB(input.text, input); break;
        case 3: RunBrentAll(input.text, input); break;
        case 4: RunSecant(input.text, input, false); break;
        default: RunSecant(input.text, input, true); break;
    }
    return 0;
}
