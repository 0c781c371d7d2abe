/*
 * Counts heap pops of least-cost searches from every pixel, on a copy of the graph reweighted as
 * if all greys were 0. The workers share that copy read-only and claim sources from an atomic
 * counter, while each search runs in its worker's own dist and queue. A search's count depends
 * only on its source, so the split among threads cannot change the sum.
 */
#include "normal_work.h"

#include <algorithm>
#include <atomic>

#include "crack_test.h"
#include "search.h"
#include "workers.h"

using longest_path::relax_tolerance;

double plain_search_pops(const cluster_graph& g, int s, std::vector<float>& dist,
                         entry_heap& queue) {
  const cluster_step* const steps = g.steps.data();
  const int* const first = g.first.data();
  interrupt_poller& poller = longest_path::search_poller;
  double pops = 0;
  // The caller must have sized dist to g.n: fill resets the costs left by the previous source but
  // does not resize.
  std::fill(dist.begin(), dist.end(), MAX);
  dist[s] = 0.0f;
  queue.clear();
  queue.push({0.0f, s, 0.0f});
  while (!queue.empty()) {
    const punkt_dist e = queue.pop();
    poller.tick();
    // Counted before the test for outdated entries, so those add to the work as well.
    pops += 1;
    const int u = e.node;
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
  return pops;
}

namespace {

// g with every grey value 0: the same steps, each weighing what a step of
// its kind weighs between two pixels of grey 0.
cluster_graph zero_grey(const cluster_graph& g) {
  cluster_graph z = g;
  const float axis = gewicht(0.0f, 0.0f, 1.0f);
  const float diagonal = gewicht(0.0f, 0.0f, diagonal_factor);
  for (int u = 0; u < z.n; ++u) {
    // Bit i belongs to the i-th step of u: binary 10 makes the first step axial and the second
    // diagonal.
    unsigned diag = z.diagonal[u];
    for (int k = z.first[u]; k < z.first[u + 1]; ++k, diag >>= 1)
      z.steps[k].w = (diag & 1u) ? diagonal : axis;
  }
  return z;
}

}  // namespace

double normal_work(const cluster_graph& g, int threads) {
  const cluster_graph z = zero_grey(g);
  std::vector<double> counted(static_cast<std::size_t>(threads), 0.0);
  std::atomic<int> next{0};
  run_workers(threads, [&](int worker) {
    std::vector<float> dist(static_cast<std::size_t>(z.n));
    entry_heap queue;
    double pops = 0;
    for (int s; (s = next.fetch_add(1, std::memory_order_relaxed)) < z.n;)
      pops += plain_search_pops(z, s, dist, queue);
    // One write per worker into its own slot, so no lock is needed.
    counted[static_cast<std::size_t>(worker)] = pops;
  });
  double total = 0;
  for (double c : counted) total += c;  // whole numbers far below 2^53: exact in any order
  return total;
}
