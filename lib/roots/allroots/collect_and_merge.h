// Reading the roots off the samples of an all-roots search, and merging
// roots that lie too close together to be told apart.
#pragma once

#include "roots/allroots/state.h"

namespace ostrel::roots::allroots {

// One pass over the samples, in ascending x: the roots they show.
//   reads   the samples, their flags and the noise levels;
//   writes  the root list (s.roots, s.search.rootCount) from its start.
void CollectRoots(AllRootsState &s);

// Merges runs of roots closer than kClusterWidth (relative) into one.
//   reads   the root list and the samples beside each root;
//   writes  the root list, shortened; evaluates f once at the middle of
//           each cluster while the budget lasts.
void MergeClusters(AllRootsState &s);

}  // namespace ostrel::roots::allroots
