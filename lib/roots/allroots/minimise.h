// Minimisation of |f| in an all-roots search: where f keeps one sign but
// |f| dips toward 0, a touching root (f touches 0 without changing sign), a
// pair of close roots or a near miss may hide.
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// A minimum of |f| left by the minimisation is a touching root when |f|
// there is at most kTouchResidual times the local scale.
constexpr double kTouchResidual = 1e-9;

// Whether the sample m is a local minimum of |f| between neighbours of its
// own sign that is worth minimising: |f(m)| lies below both neighbours (a
// dip the samples show, whatever its shape: a root beside a pole, a cusp),
// or, level with one of them, the parabola through the three or the corner
// of the lines through the outer pairs (for |x - a|) foresees |f| falling
// below half of |f(m)|. A sample is minimised once.
bool WorthProbing(const AllRootsState &s, int32_t m);

// Minimises |f| from the local minimum m by parabolic or corner steps
// guarded by golden-section steps, then measures the noise where it ended.
//   reads   the samples around m and the noise levels;
//   writes  the samples of the steps, kProbed on m and on them, kTouching
//           on a final minimum small enough to be a touching root, and the
//           noise level of the grid interval where it ended;
//   ends    when a change of sign or an exact zero appears (the queue then
//           treats them), at a sample in noise, when |f| has not fallen by
//           an eighth for kStallSteps steps, at a few ulps, after kProbeLimit steps, or
//           when SampleAt stops.
void ProbeMinimum(AllRootsState &s, int32_t m);

}  // namespace ostrel::roots::allroots
