// The longest-path stage.  A least-cost search runs from every pixel of the
// cluster (or is shown unable to matter, see the pruning below); the best
// pair over all searches is the crack.
#include "path_search.h"

#include <algorithm>
#include <cmath>

#include "../host/results.h"
#include "crack_test.h"
#include "hooks.h"

double searches_run = 0;
bool prune_searches = true;

void reset_search_stats() { searches_run = 0; }

namespace {

// Popped entries between two interrupt checks: a few milliseconds of work.
interrupt_poller search_poller(1u << 16);

// The best pair by cluster-local indices.
struct best_pair {
  int start = -1;
  int end = -1;
  float length = -1.0f;
  float dist = -1.0f;
};

// The working arrays of one search, kept for all sources of a cluster:
// the cost and the predecessor of every pixel, and the queue.
struct search_space {
  explicit search_space(int n)
      : dist(static_cast<std::size_t>(n)), pred(static_cast<std::size_t>(n)) {}
  std::vector<float> dist;
  std::vector<int> pred;
  punkt_heap queue;
};

inline bool better(float length, float dist, const best_pair& best) {
  return length > best.length || (length == best.length && dist < best.dist);
}

// One complete search from s.  The best pair is updated on every entry that
// passes the stale-entry test, on the entry's own cost and length; a step
// is taken when the neighbour's cost lies more than 0.0001 above the
// unrounded double sum, and the stored cost and length are rounded to
// float.
void search_from(const cluster_graph& g, int s, search_space& ws, best_pair& best) {
  float* const dist = ws.dist.data();
  int* const pred = ws.pred.data();
  std::fill(dist, dist + g.n, MAX);
  std::fill(pred, pred + g.n, -1);
  dist[s] = 0.0f;

  const cluster_step* const steps = g.steps.data();
  const int* const first = g.first.data();
  const std::uint8_t* const diagonal = g.diagonal.data();
  punkt_heap& queue = ws.queue;
  queue.clear();
  queue.push({0.0f, s, 0.0f});
  while (!queue.empty()) {
    const punkt_dist e = queue.pop();
    search_poller.tick();
    const int u = e.node;
    if (!(static_cast<double>(e.dist) < static_cast<double>(dist[u]) + 0.0001)) continue;
    if (better(e.length, e.dist, best)) {
      best.start = s;
      best.end = u;
      best.length = e.length;
      best.dist = e.dist;
    }
    const double base = e.dist;
    const double length = e.length;
    unsigned diag = diagonal[u];
    for (int k = first[u], end = first[u + 1]; k < end; ++k, diag >>= 1) {
      const int v = steps[k].to;
      const double reached = static_cast<double>(steps[k].w) + base;
      if (static_cast<double>(dist[v]) - 0.0001 > reached) {
        const float c = static_cast<float>(reached);
        const float l = static_cast<float>(length + ((diag & 1u) ? diagonal_length : 1.0));
        dist[v] = c;
        queue.push({c, v, l});
        pred[v] = u;
      }
    }
  }
}

// Rebuilds the path stack from the predecessors of the search that found the
// best pair: end at the bottom, start on top.  The walk is bounded by the
// cluster's size, so a broken chain cannot run away.
void rebuild_path(std::vector<punkt>& path, const best_pair& best, const search_space& ws,
                  const std::vector<punkt>& cluster, int n) {
  path.clear();
  int p = best.end;
  for (int steps = 0; p != best.start; ++steps) {
    if (steps >= n || p < 0)
      throw analysis_error("internal error: the crack path does not lead back to its start");
    path.push_back(cluster[p]);
    p = ws.pred[p];
  }
  path.push_back(cluster[best.start]);
}

// Leaves in the per-pixel arrays the state of the last search, in grid
// positions, as the stage's contract has them.  This also overwrites the
// local indices that the graph build kept in predecessor_x.
void store_last_search(const std::vector<punkt>& cluster, const search_space& ws) {
  for (std::size_t i = 0; i < cluster.size(); ++i) {
    const punkt p = cluster[i];
    const int q = ws.pred[i];
    dists[p.x][p.y] = ws.dist[i];
    predecessor_x[p.x][p.y] = q < 0 ? -1 : cluster[q].x;
    predecessor_y[p.x][p.y] = q < 0 ? -1 : cluster[q].y;
  }
}

}  // namespace

void laengsterPfad(const std::vector<punkt>& cluster, int n) {
  cluster_graph g;
  g.build(cluster, predecessor_x);
  search_space ws(n);
  std::vector<punkt> path;  // the path stack: its back is the top
  best_pair best;
  for (int s = 0; s < n; ++s) {
    search_from(g, s, ws, best);
    searches_run += 1;
    if (best.start == s) rebuild_path(path, best, ws, cluster, n);
  }
  store_last_search(cluster, ws);

  punkt start = cluster[best.start], end = cluster[best.end];
  printCrack(best.length, n, start, end);
  printCrackLine(path);
  if (!(max_Riss_laenge > best.length)) max_Riss_laenge = best.length;
}

double floor_searches(const cluster_graph& g, const std::vector<int>& sources) {
  std::vector<float> dist(static_cast<std::size_t>(g.n));
  punkt_heap queue;
  const cluster_step* const steps = g.steps.data();
  const int* const first = g.first.data();
  double pops = 0;
  for (int s : sources) {
    std::fill(dist.begin(), dist.end(), MAX);
    dist[s] = 0.0f;
    queue.clear();
    queue.push({0.0f, s, 0.0f});
    while (!queue.empty()) {
      const punkt_dist e = queue.pop();
      search_poller.tick();
      pops += 1;
      const int u = e.node;
      if (!(static_cast<double>(e.dist) < static_cast<double>(dist[u]) + 0.0001)) continue;
      const double base = e.dist;
      for (int k = first[u], end = first[u + 1]; k < end; ++k) {
        const int v = steps[k].to;
        const double reached = static_cast<double>(steps[k].w) + base;
        if (static_cast<double>(dist[v]) - 0.0001 > reached) {
          const float c = static_cast<float>(reached);
          dist[v] = c;
          queue.push({c, v, 0.0f});
        }
      }
    }
  }
  return pops;
}

double complete_searches(const cluster_graph& g, const std::vector<int>& sources) {
  search_space ws(g.n);
  best_pair best;
  for (int s : sources) search_from(g, s, ws, best);
  return static_cast<double>(sources.size());
}
