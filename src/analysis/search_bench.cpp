// The benchmark's loops.
#include "search_bench.h"

#include <algorithm>

#include "crack_test.h"
#include "normal_work.h"
#include "search.h"

using longest_path::relax_tolerance;
using longest_path::search_poller;

double floor_searches(const cluster_graph& g, const std::vector<int>& sources) {
  std::vector<float> dist(static_cast<std::size_t>(g.n));
  entry_heap queue;
  double pops = 0;
  for (int s : sources) pops += plain_search_pops(g, s, dist, queue);
  return pops;
}

double complete_searches(const cluster_graph& g, const std::vector<int>& sources) {
  longest_path::search_space ws(g.n);
  longest_path::best_pair best;
  const longest_path::search_mode mode = longest_path::first_mode(g);
  for (int s : sources) longest_path::complete_search(mode, g, s, ws, best);
  return static_cast<double>(sources.size());
}

literal_result literal_stage(const cluster_graph& g) {
  literal_result r;
  std::vector<float> dist(static_cast<std::size_t>(g.n));
  std::vector<int> pred(static_cast<std::size_t>(g.n));
  entry_heap queue;
  interrupt_poller& poller = search_poller;
  for (int s = 0; s < g.n; ++s) {
    std::fill(dist.begin(), dist.end(), MAX);
    std::fill(pred.begin(), pred.end(), -1);
    dist[s] = 0.0f;
    queue.clear();
    queue.push({0.0f, s, 0.0f});
    while (!queue.empty()) {
      const punkt_dist e = queue.pop();
      poller.tick();
      r.pops += 1;
      const int u = e.node;
      if (!(static_cast<double>(e.dist) < static_cast<double>(dist[u]) + relax_tolerance)) continue;
      if (e.length > r.length || (e.length == r.length && e.dist < r.dist)) {
        r.start = s;
        r.end = u;
        r.length = e.length;
        r.dist = e.dist;
      }
      unsigned diag = g.diagonal[u];
      for (int k = g.first[u]; k < g.first[u + 1]; ++k, diag >>= 1) {
        const int v = g.steps[k].to;
        const double reached = static_cast<double>(g.steps[k].w) + static_cast<double>(e.dist);
        if (static_cast<double>(dist[v]) - relax_tolerance > reached) {
          const double step = (diag & 1u) ? diagonal_length : 1.0;
          const float c = static_cast<float>(reached);
          dist[v] = c;
          queue.push({c, v, static_cast<float>(static_cast<double>(e.length) + step)});
          pred[v] = u;
        }
      }
    }
    if (r.start != s) continue;
    r.path.clear();
    for (int p = r.end; p != s; p = pred[p]) r.path.push_back(p);
    r.path.push_back(s);
    std::reverse(r.path.begin(), r.path.end());
  }
  return r;
}
