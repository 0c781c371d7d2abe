// One least-cost search of the longest-path stage, from one source over a
// cluster's graph, and the best pair it keeps.
#ifndef QUARNEL_ANALYSIS_SEARCH_H
#define QUARNEL_ANALYSIS_SEARCH_H

#include <algorithm>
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
// `threshold` (see pruning_bounds.cpp for the proof).  An entry (cost c, length l)
// is live when l - c * inv_rho >= threshold.
struct entry_bound {
  double inv_rho = 0;
  double threshold = 0;
  double max_dist = INFINITY;  // no entry above this cost can matter
  bool live(float dist, float length) const {
    return static_cast<double>(dist) <= max_dist &&
           static_cast<double>(length) - static_cast<double>(dist) * inv_rho >= threshold;
  }
};

// The entries of the queue that are live under bound.
inline std::size_t count_live(const entry_heap& queue, const entry_bound& bound) {
  std::size_t live = 0;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const punkt_dist q = queue.at(k);
    if (bound.live(q.dist, q.length)) ++live;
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
  std::size_t live = Bounded && bound.live(0.0f, 0.0f) ? 1 : 0;
  float target = beaten;  // the length an entry must reach to matter
  std::size_t left = work;  // a local, kept in a register
  while (!queue.empty()) {
    if (left-- == 0) {
      work = 0;
      return false;
    }
    const punkt_dist e = queue.pop();
    poller.tick();
    if (Bounded && bound.live(e.dist, e.length)) --live;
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
          if (Bounded && bound.live(c, l)) ++live;
        }
      }
    }
    if (Bounded && live == 0) break;
  }
  work = left;
  return true;
}

// How a cluster's searches relax their steps: as plain searches within a
// work bound, or with falling float costs and no bound.
struct search_mode {
  bool strict = false;
  std::size_t work = 0;  // entries one search may pop, when not strict
};

// The work bound's multiple of a cluster's steps (the tests lower it).
extern std::size_t work_per_step;

// The mode a cluster's searches start in: the work bound is a fixed multiple
// of the cluster's steps, counted in popped entries, so whether it is
// reached is decided by the input alone.
search_mode first_mode(const cluster_graph& g);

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
  const double used =
      static_cast<double>(mode.work - work) / static_cast<double>(g.steps.size() + 1);
  note_work(used);
  return ended;
}

// The search from s without a bound: every entry is taken to its end.
// False when the work bound was reached.
bool complete_search(const search_mode& mode, const cluster_graph& g, int s, search_space& ws,
                     best_pair& best);

}  // namespace longest_path

#endif
