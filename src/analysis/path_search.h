// The longest-path stage: of all least-cost paths between two pixels of a
// cluster, find the one with the greatest geometric length.
#ifndef QUARNEL_ANALYSIS_PATH_SEARCH_H
#define QUARNEL_ANALYSIS_PATH_SEARCH_H

#include <vector>

#include "cluster_graph.h"
#include "entry_heap.h"
#include "search.h"
#include "state.h"

// Runs the stage on a cluster (at least one pixel, in fill order) and hands
// the crack to printCrack and printCrackLine.
void longest_crack_path(const std::vector<punkt>& cluster);

// The stage's two halves, for clusters searched side by side on the
// threads and handed over in scan order: find_crack_path hands nothing
// over and touches no state but the cluster's own cells of cluster_index;
// hand_over_crack does what longest_crack_path does with the crack.
struct found_crack {
  longest_path::best_pair best;
  std::vector<punkt> path;  // the path stack: end at the bottom, start on top
  bool recomputed = false;  // searched again with falling float costs
};
found_crack find_crack_path(const std::vector<punkt>& cluster);
void hand_over_crack(const std::vector<punkt>& cluster, found_crack& crack);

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
