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

// The stage read literally, for comparison: from every source in cluster
// order a complete search on one thread, no pruning and no work bound, the
// best pair updated on every entry that passes the stale-entry test and the
// path rebuilt after each search that changed it.  path runs from start to
// end, by cluster-local indices; pops counts every popped entry.
struct literal_result {
  int start = -1, end = -1;
  float length = -1.0f, dist = -1.0f;
  std::vector<int> path;
  double pops = 0;
};
literal_result literal_stage(const cluster_graph& g);

#endif
