// One least-cost search of the longest-path stage, from one source over a
// cluster's graph, and the best pair it keeps.
#ifndef QUARNEL_ANALYSIS_SEARCH_H
#define QUARNEL_ANALYSIS_SEARCH_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster_graph.h"
#include "crack_test.h"
#include "hooks.h"
#include "entry_heap.h"
#include "search_stats.h"
#include "state.h"

namespace longest_path {

// The relaxation tolerance: a popped entry is taken while its cost lies less
// than this above the pixel's stored cost, and a step is taken when the
// neighbour's stored cost lies more than this above the new sum.  The
// pruning's exactness proof (pruning_bounds.cpp) counts with the same number.
constexpr double relax_tolerance = 0.0001;

// Polls for an interrupt every 2^16 popped entries, a few milliseconds of
// work, over all the stage's searches together; one per thread.  The loops
// take a reference once, so that the hot path does not look it up.
extern thread_local interrupt_poller search_poller;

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
  entry_heap queue;
};

// True when candidate a beats the best pair b of an earlier or later
// source: longer, or as long and cheaper, or equal in both and from an
// earlier source.  Each search keeps the first of its equal candidates, so
// this order over the searches' own pairs picks the pair the searches in
// cluster-list order pick.
inline bool beats(const best_pair& a, const best_pair& b) {
  if (a.start < 0) return false;
  if (b.start < 0) return true;
  if (a.length != b.length) return a.length > b.length;
  if (a.dist != b.dist) return a.dist < b.dist;
  return a.start < b.start;
}

inline bool better(float length, float dist, const best_pair& best) {
  return length > best.length || (length == best.length && dist < best.dist);
}

// The pruning bound of one source: an entry is live while the bound on
// the lengths of the entries its search may still accept reaches
// `threshold` (see pruning_bounds.cpp for the proof).  An entry (cost c,
// length l) is live when l - c * inv_rho >= threshold.
//
// With groups the test is sharper, per pixel: the targets that can matter
// are split by a pivot q near each, and the entry of pixel u is live when
// for some group l + (offset[q] - row[q][u] - c) / lambda reaches
// group_threshold, row[q] being q's residual costs rounded down: the rest
// of the way from u to the group's targets costs at least their
// difference (pruning_bounds.cpp).  inv_rho and inv_rho_lo bracket
// 1 / lambda, so that either sign of the difference rounds outward.
struct entry_bound {
  static constexpr int max_groups = 6;
  double inv_rho = 0;
  double threshold = 0;
  double max_dist = INFINITY;  // no entry above this cost can matter
  int groups = 0;
  double inv_rho_lo = 0;
  double group_threshold = 0;
  const float* row[max_groups] = {};
  double offset[max_groups] = {};
  bool live(float dist, float length, int node) const {
    if (!(static_cast<double>(dist) <= max_dist)) return false;
    const double l = length;
    if (groups == 0) return l - static_cast<double>(dist) * inv_rho >= threshold;
    const double floor = group_threshold - 2e-9 * l;
    for (int q = 0; q < groups; ++q) {
      const double y = offset[q] - static_cast<double>(row[q][node]) - static_cast<double>(dist);
      if (l + y * (y >= 0 ? inv_rho : inv_rho_lo) >= floor) return true;
    }
    return false;
  }
};

// The entries of the queue that are live under bound.
inline std::size_t count_live(const entry_heap& queue, const entry_bound& bound) {
  std::size_t live = 0;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const punkt_dist q = queue.at(k);
    if (bound.live(q.dist, q.length, q.node)) ++live;
  }
  return live;
}

// One search from s.  The best pair is updated on every entry that passes
// the stale-entry test, on the entry's own cost and length; a step is taken
// when the neighbour's cost lies more than relax_tolerance above the
// unrounded double sum, and the stored cost and length are rounded to float.
//
// With Bounded, the search also counts the live entries in its queue and
// stops when none is left: every entry it would still accept is then
// shorter than best.length or than `beaten`, the best length found so far
// over the other sources, and can change neither pair.  The bound's
// threshold follows max(best.length, beaten); `rethreshold` recomputes it.
//
// The search gives up, returning false, once it has popped `work` entries;
// `work` is left with what remains of it.
// Where float's spacing exceeds twice the tolerance (costs of 2048 and
// more) a step can pass the test although its rounded cost does not fall,
// and entries of equal cost then multiply along every route; a normal
// search stays far below the work bound.  With Strict, a step must also
// lower the stored float cost.  Below 2048 rounding moves a cost by at most
// 6.1e-5, less than the tolerance, so there the extra condition never bites.
//
// With stop_at >= 0 the search ends at the first accepted entry of that
// pixel, whose predecessor chain is then final (see pruning_bounds.cpp, fact (a)).
template <bool Bounded, bool Strict, class Rethreshold>
bool search_from(const cluster_graph& g, int s, search_space& ws, best_pair& best,
                 entry_bound bound, float beaten, Rethreshold rethreshold,
                 std::size_t& work, int stop_at = -1) {
  interrupt_poller& poller = search_poller;
  float* const dist = ws.dist.data();
  int* const pred = ws.pred.data();
  std::fill(dist, dist + g.n, MAX);
  std::fill(pred, pred + g.n, -1);
  dist[s] = 0.0f;

  const cluster_step* const steps = g.steps.data();
  const int* const first = g.first.data();
  const std::uint8_t* const diagonal = g.diagonal.data();
  entry_heap& queue = ws.queue;
  queue.clear();
  queue.push({0.0f, s, 0.0f});
  std::size_t live = Bounded && bound.live(0.0f, 0.0f, s) ? 1 : 0;
  float target = beaten;  // the length an entry must reach to matter
  std::size_t left = work;  // a local, kept in a register
  while (!queue.empty()) {
    if (left-- == 0) {
      work = 0;
      return false;
    }
    const punkt_dist e = queue.pop();
    poller.tick();
    if (Bounded && bound.live(e.dist, e.length, e.node)) --live;
    const int u = e.node;
    if (static_cast<double>(e.dist) < static_cast<double>(dist[u]) + relax_tolerance) {
      if (better(e.length, e.dist, best)) {
        best.start = s;
        best.end = u;
        best.length = e.length;
        best.dist = e.dist;
        if (Bounded && best.length > target) {
          // A longer target raises the threshold: recount the live entries
          // so that push and pop keep judging each entry alike.
          target = best.length;
          bound = rethreshold(target);
          live = count_live(queue, bound);
        }
      }
      if (u == stop_at) break;
      const double base = e.dist;
      const double length = e.length;
      unsigned diag = diagonal[u];
      for (int k = first[u], end = first[u + 1]; k < end; ++k, diag >>= 1) {
        const int v = steps[k].to;
        const double reached = static_cast<double>(steps[k].w) + base;
        if (static_cast<double>(dist[v]) - relax_tolerance > reached &&
            (!Strict || static_cast<float>(reached) < dist[v])) {
          const float c = static_cast<float>(reached);
          const float l = static_cast<float>(length + ((diag & 1u) ? diagonal_length : 1.0));
          dist[v] = c;
          queue.push({c, v, l});
          pred[v] = u;
          if (Bounded && bound.live(c, l, v)) ++live;
        }
      }
    }
    if (Bounded && live == 0) break;
  }
  work = left;
  return true;
}

// How a cluster's searches relax their steps: as plain searches within a
// work bound, or with falling float costs and no bound.  The bound caps each
// search at `work` popped entries and, with `budget`, all the cluster's
// searches together at what the budget held when they began.
struct search_mode {
  bool strict = false;
  std::size_t work = 0;                        // entries one search may pop, when not strict
  std::atomic<long long>* budget = nullptr;    // entries the cluster's searches may still pop
};

// The cluster's work bound as a multiple of its normal work (normal_work.h);
// 0 sends every cluster to the searches with falling float costs (the tests
// set it).
extern double normal_work_factor;

// The mode a cluster's searches start in: a quick bound of a fixed multiple
// of the cluster's steps per search, within which nearly every cluster
// finishes; one that does not is searched again within its work bound
// (bounded_mode), and past that with falling float costs.  Whether a bound
// is reached is decided by the input alone.
search_mode first_mode(const cluster_graph& g);

// The mode of the second try: all the cluster's searches together within
// normal_work_factor times its normal work, `normal` entries; `budget` is
// the caller's counter, filled here.
search_mode bounded_mode(double normal, std::atomic<long long>& budget);

// Runs search_from in the given mode; false when the work bound was reached.
template <bool Bounded, class Rethreshold>
bool search_in_mode(const search_mode& mode, const cluster_graph& g, int s, search_space& ws,
                    best_pair& best, entry_bound bound, float beaten, Rethreshold rethreshold) {
  if (mode.strict) {
    std::size_t unbounded = SIZE_MAX;
    return search_from<Bounded, true>(g, s, ws, best, bound, beaten, rethreshold, unbounded);
  }
  std::size_t work = mode.work;
  const bool ended = search_from<Bounded, false>(g, s, ws, best, bound, beaten, rethreshold, work);
  const std::size_t popped = mode.work - work;
  note_work(static_cast<double>(popped) / static_cast<double>(g.steps.size() + 1));
  count_pops(static_cast<double>(popped));
  if (mode.budget != nullptr &&
      mode.budget->fetch_sub(static_cast<long long>(popped), std::memory_order_relaxed) <
          static_cast<long long>(popped))
    return false;  // the cluster's searches together passed the bound
  return ended;
}

// The search from s without a bound: every entry is taken to its end.
// False when the work bound was reached.
bool complete_search(const search_mode& mode, const cluster_graph& g, int s, search_space& ws,
                     best_pair& best);

}  // namespace longest_path

#endif
