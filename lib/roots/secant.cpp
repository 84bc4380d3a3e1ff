// The two-point secant search: Secant (varying x) and Secant1 (varying y).
//
// From the starting points t0 and t1 the search iterates the secant method
// until |f| < 0.006 (strictly below, where the scan accepts <=), at most 14
// steps, then tries the mirror image of the root about 0 as a second root.
// It checks no argument but its count and root list (a null one is refused
// as a bad count in the fatal box, as the other searches refuse it) and
// shows no other box of its own. It ends at the first
// evaluation of the iteration that reports a code and returns that code with
// count 0. On success it stores the root (and the mirror when that is a root
// too), writes the count and returns 0; it never writes more than 2 roots.

#include <cmath>
#include <cstdint>

#include "ostrel.h"
#include "roots/search_state.h"

namespace ostrel::roots {
namespace {

constexpr int16_t kMaxSecantSteps = 14;
constexpr int16_t kMaxSeedTries = 6;

// Evaluations one search makes at most: t0 (and 0), the seeds, each step
// with its seeds again, the mirror.
constexpr int32_t kMostEvaluations = 2 + kMaxSeedTries + kMaxSecantSteps * (1 + kMaxSeedTries) + 1;

// Which variable the search varies; the other two keep the caller's values.
struct Variation {
    const char *formula;
    bool variesY;   // false: x varies, y is fixed; true: y varies, x is fixed
    double fixed;   // the fixed one of x and y
    double z;
};

int16_t EvaluateAt(const Variation &v, double point) {
    return v.variesY ? Evaluate(v.formula, v.fixed, point, v.z) : Evaluate(v.formula, point, v.fixed, v.z);
}

// Seeds p1 from t1, t1 - h, ..., t1 - 5h until a point has a value that
// differs from f0.
//   reads   f0 of searchState; writes p1, f1 and the try counter;
//   returns false when all tries fail; searchState.lastCode then holds the
//           code of the last try.
bool SeedSecondPoint(const Variation &v, double t1, double h) {
    SearchState &s = searchState;
    for (s.seedTry = 0; s.seedTry < kMaxSeedTries; ++s.seedTry) {
        s.p1 = t1 - s.seedTry * h;
        if (EvaluateAt(v, s.p1) != 0) continue;
        s.f1 = s.value;
        if (s.f1 != s.f0) return true;
    }
    return false;
}

// Iterates from (p0, f0), (p1, f1).
//   writes  p0, p1, p2, f0, f1, f2 and the step counter of searchState;
//   returns true when p2 converged; false when a point had no value, the
//           seeding failed or 14 steps passed, with the code to return in
//           searchState.lastCode.
bool Iterate(const Variation &v, double t1, double h) {
    SearchState &s = searchState;
    for (s.secantStep = 0; s.secantStep < kMaxSecantSteps; ++s.secantStep) {
        s.p2 = s.p1 - s.f1 / (s.f1 - s.f0) * (s.p1 - s.p0);
        if (EvaluateAt(v, s.p2) != 0) return false;
        s.f2 = s.value;
        if (std::fabs(s.f2) < kTolerance) return true;
        s.p0 = s.p1;
        s.p1 = s.p2;
        s.f0 = s.f1;
        s.f1 = s.f2;
        // A value that repeats the previous one gives no secant: seed p1
        // afresh from t1, keeping the shifted p0 and f0.
        if (s.f1 == s.f0 && !SeedSecondPoint(v, t1, h)) return false;
    }
    return false;
}

// The whole search on any root list.
//   writes  *count (0 first), roots[0] and roots[1], searchState;
//   ends    with the code of the first evaluation at t0 (or at 0) when it is
//           not 0, the code of the last evaluation when the search fails
//           (count 0), 125 wherever the host's progress hook stops it (count
//           0), or 0 with the root and its mirror.
int32_t RunSecant(const Variation &v, double t0, double t1, double h, int32_t *count, double *roots) {
    SearchState &s = searchState;
    s.rootCount = 0;
    if (count == nullptr || roots == nullptr) return RefuseArguments(OSTREL_BAD_LOOP_COUNT);
    *count = 0;
    BeginCountedProgress(kMostEvaluations, 1);

    // When the value under a square root is negative at t0 the first value
    // is taken at 0, while p0 keeps t0: the first secant step pairs t0 with
    // the value at 0.
    s.p0 = t0;
    // A negative value under a square root at t0: the first value is taken at 0.
    if (EvaluateAt(v, s.p0) == OSTREL_NEGATIVE_ROOT) EvaluateAt(v, 0.0);
    if (s.lastCode != 0) return s.lastCode;
    s.f0 = s.value;

    if (!SeedSecondPoint(v, t1, h)) return s.lastCode;
    if (!Iterate(v, t1, h)) return s.lastCode;

    roots[0] = s.p2;
    s.rootCount = 1;
    // The mirror's own code is not returned: a point without a value there
    // only means the mirror is no root. A search stopped by its host there
    // is not complete, though.
    const int16_t mirrorCode = EvaluateAt(v, -s.p2);
    if (mirrorCode == OSTREL_STOPPED_BY_HOST) return mirrorCode;
    if (mirrorCode == 0 && std::fabs(s.value) < kTolerance) {
        roots[1] = -s.p2;
        s.rootCount = 2;
    }
    *count = s.rootCount;
    return 0;
}

}  // namespace
}  // namespace ostrel::roots

using namespace ostrel::roots;

extern "C" {

int32_t Secant(const char *formula, double t0, double t1, double h, double y, double z, int32_t *count,
               double *roots) {
    return RunSecant(Variation{formula, false, y, z}, t0, t1, h, count, roots);
}

int32_t Secant1(const char *formula, double t0, double t1, double h, double x, double z, int32_t *count,
                double *roots) {
    return RunSecant(Variation{formula, true, x, z}, t0, t1, h, count, roots);
}

}  // extern "C"
