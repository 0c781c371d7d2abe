// The benchmark's loops over the longest-path stage's searches, run by the
// probe entry points only; none of it changes a result.
#ifndef QUARNEL_ANALYSIS_SEARCH_BENCH_H
#define QUARNEL_ANALYSIS_SEARCH_BENCH_H

#include <vector>

#include "cluster_graph.h"

// The benchmark's floor: from each listed source, only the queue pushes and
// pops and the relaxations of a search, on the precomputed steps, with no
// lengths, predecessors or best pair.  Returns the number of entries popped.
double floor_searches(const cluster_graph& g, const std::vector<int>& sources);
// The stage's own complete search from each listed source, its best pair
// kept but not reported.  Returns the number of searches.
double complete_searches(const cluster_graph& g, const std::vector<int>& sources);

#endif
