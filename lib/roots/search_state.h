// The process-wide working values of the sign-change scan (Brent, BrentEx,
// Brent_VB1) and of the two-point secant search (Secant, Secant1), with the
// two services they use: one evaluation of the formula, and the refusal of
// a call's arguments with a fatal code and its box (which BrentAll uses
// too; the all-roots search keeps its own state, allroots/state.h).
//
// The values live for the process and are overwritten by every search; one
// search at a time per process, like every other entry of the library.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "roots/progress.h"

namespace ostrel::roots {

// Residual and duplicate tolerance of the scan (a refined point is kept when
// |f| <= kTolerance); the secant search converges when |f| < kTolerance.
constexpr double kTolerance = 0.006;

// Largest number of roots one scan stores.
constexpr int kMaxRoots = 10;

struct SearchState {
    // The pass under way: bounds and step.
    double xlow = 0.0;
    double xhigh = 0.0;
    double step = 0.0;
    // The fixed variables of the search under way.
    double y = 0.0;
    double z = 0.0;
    // The scan's left and right point with their values.
    double xl = 0.0;
    double fl = 0.0;
    double xr = 0.0;
    double fr = 0.0;
    // The right end of the bracket being refined, where the scan resumes.
    double savedRight = 0.0;
    double savedRightValue = 0.0;
    // The secant iterate of the scan's refinement and its value.
    double root = 0.0;
    double residual = 0.0;
    int16_t iteration = 0;

    // The two-point secant search's points, values and counters.
    double p0 = 0.0;
    double p1 = 0.0;
    double p2 = 0.0;
    double f0 = 0.0;
    double f1 = 0.0;
    double f2 = 0.0;
    int16_t secantStep = 0;
    int16_t seedTry = 0;

    // Roots stored by the search under way.
    int32_t rootCount = 0;
    // What the last evaluation gave: its code, and its value, which only an
    // evaluation ending with code 0 writes.
    int16_t lastCode = 0;
    double value = 0.0;
};

extern SearchState searchState;

// Whether the sign-change scan and the all-roots search's grid evaluate
// their points ahead, many at a time by the array evaluation (true), or each
// through Num_Form_Calc; the roots, codes and points are the same either way.
extern bool searchesEvaluateAhead;

// Evaluates the formula at (x, y, z) through the library's cached evaluation
// entry Num_Form_Calc (fatal boxes only, the formula compiled once per
// search), called directly. Leaves the code in searchState.lastCode and
// returns it; *value receives the value only when the code is 0.
inline int16_t Evaluate(const char *formula, double x, double y, double z, double *value) {
    // The host's progress hook, when one is installed, may end the search
    // here with a fatal code of its own.
    if (progressHandler != nullptr && HostStopsSearch(x)) {
        searchState.lastCode = OSTREL_STOPPED_BY_HOST;
        return searchState.lastCode;
    }
    const int32_t code = engine::CalculateShowingFatal(formula, x, y, z, value);
    searchState.lastCode = static_cast<int16_t>(code);
    return searchState.lastCode;
}

// The same with the value in searchState.value.
inline int16_t Evaluate(const char *formula, double x, double y, double z) {
    return Evaluate(formula, x, y, z, &searchState.value);
}

// Ends a search on its own argument check: makes code the engine's current
// code, shows it in the fatal box and returns it.
int16_t RefuseArguments(int16_t code);

}  // namespace ostrel::roots
