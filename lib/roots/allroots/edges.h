// Bisection to an edge between two neighbouring samples that differ in
// kind: the edge of the formula's domain (a value on one side only), and
// the edge of a band of rounding noise (in noise on one side only).
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// Bisects between neighbours l and r, one with a value and one without,
// until the edge of the domain lies between adjacent samples.
//   reads   the two samples; writes the samples of the bisection;
//   stops   when SampleAt stops (a fatal code, a budget spent).
void FindDomainEdge(AllRootsState &s, int32_t l, int32_t r);

// Bisects between neighbours l and r, one in noise and one not, until the
// edge of the band of noise lies in a stretch of kBandEdgeFraction of the
// band's width found so far (or of a few ulps), at most kBracketLimit
// steps.
//   reads   the two samples and the noise levels; writes the samples of
//           the bisection;
//   stops   when SampleAt stops, or at a point without a value.
void RefineBandEdge(AllRootsState &s, int32_t l, int32_t r);

}  // namespace ostrel::roots::allroots
