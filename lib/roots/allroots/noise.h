// Rounding noise in an all-roots search: where the computed f cannot be
// told from 0 (see noise.cpp for how it is measured).
//
// Noise builds on the samples: it samples through SampleAt, and nothing in
// samples.h calls back into it. The treatments sample through
// SampleWatchingNoise, which measures the noise where a new sample calls
// for it.
#pragma once

#include <cmath>
#include <cstdint>

#include "roots/allroots/samples.h"
#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// The noise level at x: the largest measured in its grid interval and the
// two beside it (a band may reach over a grid point).
inline double NoiseLevelAt(const AllRootsState &s, double x) {
    const int32_t k = GridInterval(s, x);
    double level = s.gridIntervals[k].noiseLevel;
    if (k > 0) level = std::fmax(level, s.gridIntervals[k - 1].noiseLevel);
    if (k + 1 < kAllRootsGridIntervals) level = std::fmax(level, s.gridIntervals[k + 1].noiseLevel);
    return level;
}

// Whether f at sample n cannot be told from 0 for the rounding noise there.
inline bool InNoise(const AllRootsState &s, int32_t n) {
    if (!s.search.noiseFound || !HasValue(s, n)) return false;
    const double level = NoiseLevelAt(s, X(s, n));
    return level > 0.0 && std::fabs(F(s, n)) <= level;
}

// The first and the last sample of the run of samples in noise holding n.
int32_t RunStart(const AllRootsState &s, int32_t n);
int32_t RunEnd(const AllRootsState &s, int32_t n);

// Measures the noise of grid interval k beside its smallest |f|, walking
// from sample `near` (which lies in it).
//   reads   the samples of the grid interval, its record of earlier
//           measurements, the largest |f| sampled;
//   writes  up to kNoisePointsMost - 1 new samples, the interval's noise
//           level (and that of the grid intervals its band reaches) or the
//           level it rejected;
//   stops   on what SampleAt stops on, leaving the level unmeasured.
void MeasureNoise(AllRootsState &s, int32_t k, int32_t near);

// The rounding noise of f beside sample m, measured from a short row of
// points a few ulps apart (as MeasureNoise does, without deciding whether
// the level holds for a band), at least the level known there; INFINITY
// when it cannot be measured (no room for the row, a point without a value,
// the search has to stop).
double NoiseBesideSample(AllRootsState &s, int32_t m);

// Measures the noise in the grid intervals of grid points where f is
// exactly 0 (rounding makes whole stretches 0 around a multiple root): the
// queue must know before it treats their intervals.
void MeasureNoiseAtGridZeros(AllRootsState &s);

// SampleAt for a treatment. The evaluation that brings a grid interval to
// kNoiseTrigger, and one that finds f exactly 0, also measure the noise
// there; a sample in the noise of a band beside its grid interval carries
// the band's level into its own, so that the band may grow past it.
int32_t SampleWatchingNoise(AllRootsState &s, int32_t from, double x);

}  // namespace ostrel::roots::allroots
