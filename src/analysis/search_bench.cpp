// The benchmark's loops.
#include "search_bench.h"

#include <algorithm>

#include "search.h"

using longest_path::relax_tolerance;
using longest_path::search_poller;

// Relaxes steps by the same test as search_from in its non-strict form, but keeps no predecessors,
// lengths or best pair and has no work bound. The result is the entries popped over all sources.
double floor_searches(const cluster_graph& g, const std::vector<int>& sources) {
  std::vector<float> dist(static_cast<std::size_t>(g.n));
  entry_heap queue;
  const cluster_step* const steps = g.steps.data();
  const int* const first = g.first.data();
  double pops = 0;
  interrupt_poller& poller = search_poller;
  for (int s : sources) {
    std::fill(dist.begin(), dist.end(), MAX);
    dist[s] = 0.0f;
    queue.clear();
    queue.push({0.0f, s, 0.0f});
    while (!queue.empty()) {
      const punkt_dist e = queue.pop();
      poller.tick();
      // Counted before the stale test, so outdated entries add to the total too.
      pops += 1;
      const int u = e.node;
      // A pixel lowered from 5.0 to 4.0 leaves its old entry queued; that one fails here, as 5.0
      // is not below 4.0001.
      if (!(static_cast<double>(e.dist) < static_cast<double>(dist[u]) + relax_tolerance)) continue;
      const double base = e.dist;
      for (int k = first[u], end = first[u + 1]; k < end; ++k) {
        const int v = steps[k].to;
        const double reached = static_cast<double>(steps[k].w) + base;
        if (static_cast<double>(dist[v]) - relax_tolerance > reached) {
          const float c = static_cast<float>(reached);
          dist[v] = c;
          queue.push({c, v, 0.0f});
        }
      }
    }
  }
  return pops;
}

// The mode's work bound applies to each source afresh, while the best pair carries over from one
// source to the next.
double complete_searches(const cluster_graph& g, const std::vector<int>& sources) {
  longest_path::search_space ws(g.n);
  longest_path::best_pair best;
  const longest_path::search_mode mode = longest_path::first_mode(g);
  for (int s : sources) longest_path::complete_search(mode, g, s, ws, best);
  return static_cast<double>(sources.size());
}
