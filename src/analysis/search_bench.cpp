// The stage's bookkeeping for the benchmark and the tests, and the
// benchmark's loops.
#include "search_bench.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "search.h"

bool prune_searches = true;

namespace {

std::atomic<std::int64_t> searches{0};
// The peak as the bits of a non-negative double, whose order they share.
std::atomic<std::uint64_t> peak_bits{0};

}  // namespace

void count_searches(int k) { searches.fetch_add(k, std::memory_order_relaxed); }

double searches_run() { return static_cast<double>(searches.load(std::memory_order_relaxed)); }

void note_work(double per_step) {
  std::uint64_t bits;
  std::memcpy(&bits, &per_step, sizeof bits);
  std::uint64_t seen = peak_bits.load(std::memory_order_relaxed);
  while (bits > seen && !peak_bits.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
  }
}

double work_peak() {
  const std::uint64_t bits = peak_bits.load(std::memory_order_relaxed);
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

void reset_search_stats() {
  searches.store(0, std::memory_order_relaxed);
  peak_bits.store(0, std::memory_order_relaxed);
}

using longest_path::relax_tolerance;
using longest_path::search_poller;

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
  }
  return pops;
}

double complete_searches(const cluster_graph& g, const std::vector<int>& sources) {
  longest_path::search_space ws(g.n);
  longest_path::best_pair best;
  const longest_path::search_mode mode = longest_path::first_mode(g);
  for (int s : sources) longest_path::complete_search(mode, g, s, ws, best);
  return static_cast<double>(sources.size());
}
