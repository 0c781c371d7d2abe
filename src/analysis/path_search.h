// The longest-path stage: of all least-cost paths between two pixels of a
// cluster, find the one with the greatest geometric length.
#ifndef QUARNEL_ANALYSIS_PATH_SEARCH_H
#define QUARNEL_ANALYSIS_PATH_SEARCH_H

#include <vector>

#include "cluster_graph.h"
#include "entry_heap.h"
#include "state.h"

// Runs the stage on a cluster (at least one pixel, in fill order) and hands
// the crack to printCrack and printCrackLine.
void longest_crack_path(const std::vector<punkt>& cluster);

// The clusters of the current scan whose searches reached the work bound
// and were recomputed with falling float costs: the cluster's number in
// the results (from 1) and its size.  The host warns about each.
struct recomputed_cluster {
  int number;
  int pixels;
};
extern std::vector<recomputed_cluster> recomputed_clusters;
// Empties recomputed_clusters at the start of a scan.
void reset_recomputed_clusters();

#endif
