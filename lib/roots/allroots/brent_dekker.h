// Brent–Dekker refinement of a change of sign in an all-roots search.
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// Refines the change of sign between neighbours l and r to a bracket of a
// few ulps by Brent–Dekker steps (inverse quadratic and secant steps
// guarded by bisection), at most kBracketLimit of them. Every point is
// filed, so the final bracket is a pair of neighbouring samples.
//   reads   the two samples and the noise levels; writes the samples of
//           the steps;
//   stops   when SampleAt stops, and at a point without a value, in noise or
//           where f is exactly 0: the queue treats what is left.
void RefineSignChange(AllRootsState &s, int32_t l, int32_t r);

}  // namespace ostrel::roots::allroots
