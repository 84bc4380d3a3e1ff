// Lobes of f in an all-roots search: the stretches between neighbouring
// changes of sign the samples show (or a bound). Where roots crowd at the
// grid's own spacing or below it (sin(200 x) over -10..10, x sin(1/x) near
// 0.001, a Chebyshev polynomial of high degree near +-1), a lobe holds one
// or two samples and a pair of roots hides between samples that share a
// sign. A narrow lobe is therefore sampled until no gap between its
// samples is wider than a kLobeSpacing-th of the lobe, or of a narrower
// lobe it meets at a root (one lobe in the samples may be several seen
// through samples spaced at their period): the sampling follows the local
// spacing of the roots, and a hidden lobe then shows as a change of sign
// or a dip of |f|, which the usual treatments take over.
#pragma once

#include <cstdint>

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// One pass over the samples: the midpoint of every gap wider than a
// kLobeSpacing-th of its lobe, in lobes narrower than kNarrowLobe grid
// steps.
//   reads   the samples; writes the new samples (and so the queue);
//   returns the count of samples added (0: every lobe is sampled densely
//           enough, or the search has to stop).
int32_t SampleNarrowLobes(AllRootsState &s);

}  // namespace ostrel::roots::allroots
