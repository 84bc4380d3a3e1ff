// Reading the roots off the samples of an all-roots search, and merging
// roots that lie too close together to be told apart.
#pragma once

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// One pass over the samples, in ascending x: the roots they show.
//   reads   the samples, their flags and the noise levels;
//   writes  the root list (s.roots, s.search.rootCount) from its start.
void CollectRoots(AllRootsState &s);

// Merges runs of neighbouring roots that cannot be told apart into one:
// closer than kClusterWidth (relative) and either within a few ulps or with
// |f| between them within the rounding noise measured there.
//   reads   the root list and the samples beside and between the roots;
//   writes  the root list, shortened; samples the middle of two close roots
//           with no sample between them and a row of points beside the
//           highest |f| between them (its noise), and evaluates f once at the
//           middle of each cluster, while the budget lasts.
void MergeClusters(AllRootsState &s);

}  // namespace ostrel::roots::allroots
