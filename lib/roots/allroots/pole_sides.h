// The two sides of a pole in an all-roots search. A change of sign that
// Brent–Dekker steps resolved to a few ulps, with |f| growing toward it
// from both sides, is a pole; a root may lie right beside it, between it
// and another pole only 1e-6 away, where the samples left and right of the
// whole group share one sign. So each side of a pole is sampled at its own
// scale: at distances from the pole that at most double from one sample to
// the next, from the few ulps of the resolved change out to a grid step.
// The samples' changes of sign and dips of |f| then lead the usual
// treatments to what lies there.
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// Whether the neighbours l and r, a few ulps apart with f of opposite
// signs, straddle a pole: on each side |f| is more than kPoleGrowth times
// |f| at a sample at least kPoleReach times farther from the change.
bool StraddlesPole(const AllRootsState &s, int32_t l, int32_t r);

// Samples both sides of the pole between l and r (once per pole), each
// side until a sample of the other sign, one without a value, or a grid
// step from the pole.
//   reads   the samples beside the pole; writes the new samples and
//           kPoleSides on l and r;
//   stops   when SampleAt stops (a fatal code, a budget spent).
void SamplePoleSides(AllRootsState &s, int32_t l, int32_t r);

}  // namespace ostrel::roots::allroots
