// A cluster's normal work: the entries that the plain searches from all of
// its pixels pop when every grey value is 0, so that each axis step weighs
// gewicht(0, 0, 1) and each diagonal one gewicht(0, 0, diagonal_factor).
// The stage's work bound is a multiple of it: a search of the real grey
// values that pops a thousand times more has met equal-cost entries
// multiplying (costs above 2048, where float's spacing exceeds twice the
// relaxation tolerance), not a hard cluster.
#ifndef QUARNEL_ANALYSIS_NORMAL_WORK_H
#define QUARNEL_ANALYSIS_NORMAL_WORK_H

#include <vector>

#include "cluster_graph.h"
#include "entry_heap.h"

// The entries popped by the plain search from s over g (no lengths,
// predecessors or best pair: they decide nothing about what is pushed or
// popped); dist and queue are the caller's storage of g.n costs.
double plain_search_pops(const cluster_graph& g, int s, std::vector<float>& dist,
                         entry_heap& queue);

// The cluster's normal work, over all sources, on `threads` threads; the
// count is the same for any number of them.
double normal_work(const cluster_graph& g, int threads);

#endif
