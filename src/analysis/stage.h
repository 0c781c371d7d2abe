// What the longest-path stage works on for one cluster, carried through its
// functions as one value: the cluster and its graph, the mode its searches
// run in, the working space of the calling thread, and what it has found so
// far (the best pair and its path).
#ifndef QUARNEL_ANALYSIS_STAGE_H
#define QUARNEL_ANALYSIS_STAGE_H

#include <vector>

#include "cluster_graph.h"
#include "search.h"
#include "state.h"

namespace longest_path {

struct stage {
  stage(const cluster_graph& graph, const std::vector<punkt>& pixels)
      : g(graph), cluster(pixels), mode(first_mode(graph)), ws(graph.n) {}

  const cluster_graph& g;
  const std::vector<punkt>& cluster;  // the pixels, in fill order
  search_mode mode;
  search_space ws;  // the calling thread's; workers have their own
  best_pair best;
  std::vector<punkt> path;  // the path stack: its back is the top

  // The cluster's size, from its graph.
  int n() const { return g.n; }
  // Forgets what the searches found, before they run (again).
  void restart() {
    best = best_pair{};
    path.clear();
  }
  void merge(const best_pair& own) {
    if (beats(own, best)) best = own;
  }
};

// Rebuilds the path stack from the predecessors in st.ws, left by the search
// that found st.best: end at the bottom, start on top.  Throws
// analysis_error if the chain does not lead back to the start within the
// cluster's size.
void rebuild_path(stage& st);

// Runs the winner's search again in st.ws, up to the first accepted entry of
// its end, and rebuilds the path from it: the searches that found the pair
// may have run on other threads, in other working spaces.  The search is the
// same, pop for pop, up to that entry, so it stays within the work bound.
void rerun_for_path(stage& st);

// The threads a cluster of n pixels is searched with: one below a size at
// which starting threads costs more than it saves.
int threads_for(int n);

}  // namespace longest_path

#endif
