// Exact pruning of the longest-path stage: bounds from a few pivots' costs
// show most sources unable to yield a longer crack, and cut the searches of
// the others short.  The bounds, and the proof that no result changes, are
// in pruning_bounds.cpp; here are the loops that search the pivots and the
// other sources.
#include "pruning.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "hooks.h"
#include "progress.h"
#include "pruning_bounds.h"
#include "search_stats.h"
#include "workers.h"

namespace longest_path {

namespace {

constexpr int first_pivots = 16;
// A sample whose bounds all stay below this multiple of the best length
// has bounds that more pivots can barely tighten.
constexpr double close_bound = 2;
// Pivots chosen together and searched at once on the threads (8 packed the
// threads better than 4 at no cost to one thread); fixed, so
// that the choice, and with it every count, is the same for any thread count.
constexpr int pivot_batch = 8;
// A completely searched source bounds the others when its own longest
// length is below this share of the best: 0.9 halved the searches on noisy
// discs and annuli, where nearer 1 the extra residual searches cost more
// than they save.
constexpr double bounding_share = 0.9;
// After this many such residual searches, they go on only while the bounds
// have ruled out as many sources as there were residual searches: with
// noisy grey and a large beta they rule out almost none.
constexpr int bounding_trial = 256;

// The bytes the bound tables may take: an eighth of the physical memory
// free when the cluster starts, at least 64 MB and at most 4 GB.  A fixed
// 64 MB starved clusters above 26,000 pixels of pivots.
double table_budget() {
  double budget = 64.0 * 1024 * 1024;
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0)
    budget = std::max(budget, static_cast<double>(pages) * static_cast<double>(page) / 8);
#endif
  return std::min(budget, 4.0 * 1024 * 1024 * 1024);
}

// The pruning's own state for one cluster: the rounding allowances, the
// pivots' tables, the searched pixels' bounds and the sources already
// searched completely as pivots.
struct pruning_state {
  explicit pruning_state(const cluster_graph& g)
      : allow(g),
        bounds(g, allow),
        by_searched(allow, bounds.parts()),
        done(static_cast<std::size_t>(g.n), 0) {}

  allowances allow;
  pivot_tables bounds;
  searched_bounds by_searched;
  std::vector<char> done;
};

// The best length found so far by any thread, as the bits of a
// non-negative float, whose order they share.  A source is skipped, or an
// entry dropped, only when its bound lies strictly below it: a pair of equal
// length from an earlier source may still win.
class published_length {
 public:
  explicit published_length(float first) { raise(first); }
  float get() const {
    const std::uint32_t bits = bits_.load(std::memory_order_relaxed);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  void raise(float length) {
    if (!(length > 0.0f)) return;
    std::uint32_t bits;
    std::memcpy(&bits, &length, sizeof bits);
    std::uint32_t seen = bits_.load(std::memory_order_relaxed);
    while (bits > seen && !bits_.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
    }
  }

 private:
  std::atomic<std::uint32_t> bits_{0};
};

// How many of an evenly spread sample of the sources the bounds skip,
// against the best length found so far: {judged, skipped}.
struct sample_count {
  int judged = 0, skipped = 0;
  double loosest = 0;  // the largest bound over the best length
};
sample_count sample_skips(const stage& st, const pruning_state& pr) {
  constexpr int sample_size = 64;
  const pivot_tables& bounds = pr.bounds;
  std::vector<double> scratch;
  sample_count c;
  for (int i = 0; i < sample_size; ++i) {
    const int s = static_cast<int>(static_cast<long long>(i) * st.n() / sample_size);
    if (pr.done[s]) continue;
    ++c.judged;
    if (is_below(bounds.quick_length(s), st.best.length)) {
      ++c.skipped;
      continue;
    }
    const double bound = bounds.evaluate(s, st.best.length, scratch).max_length;
    if (is_below(bound, st.best.length)) ++c.skipped;
    c.loosest = std::max(c.loosest, bound / st.best.length);
  }
  return c;
}

// Whether the bounds skip a fifth or more of the sample: where they do not,
// the rest of the cluster is searched without bounds.
bool bounds_pay(const stage& st, const pruning_state& pr) {
  const sample_count c = sample_skips(st, pr);
  return 5 * c.skipped >= c.judged;
}

// The bytes the complete search holds for a cluster: its pixels, its graph
// and one search space (the queue aside, which the pruned searches hold
// as well).
double complete_search_bytes(const cluster_graph& g) {
  const double n = static_cast<double>(g.n);
  return n * (sizeof(punkt) + sizeof(int) + sizeof(std::uint8_t) + sizeof(float) + sizeof(int)) +
         sizeof(int) + static_cast<double>(g.steps.size()) * sizeof(cluster_step);
}

// The pruning may hold this many times the complete search's bytes, or
// table_floor bytes where that is more: a small cluster's tables are small
// in any case, and 16 times starved a 16,000-pixel comb of half its pivots
// (twice its searches).
constexpr double table_ratio = 16;
constexpr double table_floor = 32.0 * 1024 * 1024;

// How many pivots a cluster gets: about 2 sqrt(n), which measured best on
// blobs and thin cracks, as far as the bound tables stay below
// table_budget() and the pruning's memory below table_ratio times the
// complete search's (or table_floor), and at least 8.
int pivot_count(const cluster_graph& g) {
  const double n = static_cast<double>(g.n);
  const double root = 2 * std::sqrt(n);
  const double per_pivot = pivot_tables::bytes_per_pivot * n;
  // besides the tables: the per-pixel arrays, the searched pixels' bounds,
  // the pivots taken and wanted, and one batch's costs in flight
  const double fixed = pivot_tables::fixed_bytes(g) + n * (sizeof(std::uint32_t) + 2) +
                       pivot_batch * n * (sizeof(float) + sizeof(double));
  const double allowed = std::max(table_ratio * complete_search_bytes(g), table_floor);
  const double fit = std::min(table_budget(), allowed - fixed);
  return std::max(8, static_cast<int>(std::min(root, fit / per_pivot)));
}

// What the searches of one batch of pivots leave: per pivot, the costs of
// its complete search, its residual costs and its best pair.
struct pivot_results {
  explicit pivot_results(std::size_t k) : costs(k), resid(k), own(k) {}
  std::vector<std::vector<float>> costs;
  std::vector<std::vector<double>> resid;
  std::vector<best_pair> own;
};

// The complete and the residual search of each pivot of the batch, 2k tasks
// on the threads.  False when a search reached the work bound.
bool search_batch(stage& st, const pivot_tables& bounds, const std::vector<int>& picks,
                  pivot_results& out) {
  const int n = st.n();
  const int k = static_cast<int>(picks.size());
  std::atomic<int> next{0};
  std::atomic<bool> tripped{false};
  run_workers(std::min(threads_for(n), 2 * k), [&](int worker) {
    search_space own_space(worker == 0 ? 0 : n);
    search_space& ws = worker == 0 ? st.ws : own_space;
    residual_heap queue;
    for (int t; (t = next.fetch_add(1, std::memory_order_relaxed)) < 2 * k;) {
      if (t < k) {
        if (!complete_search(st.mode, st.g, picks[t], ws, out.own[t])) {
          tripped.store(true, std::memory_order_relaxed);
          return;
        }
        out.costs[t] = ws.dist;
      } else {
        bounds.residual_costs(picks[t - k], out.resid[t - k], queue);
      }
    }
  });
  return !tripped.load();
}

// Enters a searched batch, in its order: the pairs merged, the pivots into
// the tables and into the searched pixels' bounds.  The tables take the
// pivots in order on the calling thread; the searched pixels' bounds, a
// minimum whatever the order, take one pivot per thread meanwhile (this
// phase is serial otherwise, and limits what the threads gain on large
// clusters).  The first pivot (source 0) narrows the steps' allowances,
// which every bound reads, so its batch, itself alone, goes in order.
void add_batch(stage& st, pruning_state& pr, const std::vector<int>& picks,
               const pivot_results& found) {
  const int k = static_cast<int>(picks.size());
  bool first = false;
  for (int i = 0; i < k; ++i) {
    const int p = picks[i];
    count_searches(2);
    progress_source_done();
    pr.done[p] = 1;
    st.merge(found.own[i]);
    if (p == 0) first = true;
  }
  if (first) {
    for (int i = 0; i < k; ++i) {
      if (picks[i] == 0) pr.allow.narrow_steps(found.costs[i]);
      pr.bounds.add_pivot(picks[i], found.costs[i], found.resid[i]);
      pr.by_searched.add(picks[i], found.costs[i], found.resid[i]);
    }
    return;
  }
  std::atomic<int> next{0};
  run_workers(std::min(threads_for(st.n()), k + 1), [&](int worker) {
    if (worker == 0)
      for (int i = 0; i < k; ++i) pr.bounds.add_pivot(picks[i], found.costs[i], found.resid[i]);
    for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < k;)
      pr.by_searched.add(picks[i], found.costs[i], found.resid[i]);
  });
}

// Drops from wanted the pixels that, taken as a source, cannot end a pair
// as long as the best one, by the searched pixels' bound or the quick
// bound; in blocks on the threads.
void drop_unwanted(const pivot_tables& bounds, const searched_bounds& by_searched, float best,
                   std::vector<char>& wanted) {
  const int n = static_cast<int>(wanted.size());
  constexpr int block = 1024;
  std::atomic<int> next{0};
  run_workers(threads_for(n), [&](int) {
    for (int b; (b = next.fetch_add(block, std::memory_order_relaxed)) < n;) {
      const int end = std::min(n, b + block);
      for (int v = b; v < end; ++v)
        if (wanted[v] &&
            (by_searched.rules_out(v, best) || is_below(bounds.quick_length(v), best)))
          wanted[v] = 0;
    }
  });
}

// Pivots, farthest first (the first source, the pixel farthest from it,
// ...), so that a long crack is found at once.  After the first
// first_pivots, only pixels that may still end a pair as long as the best
// one (by the searched pixels' bound or the quick bound, taken as a
// source) are wanted: the bounds need to be tight at the far ends, not in
// between, nor on the grain and side branches of a crack network, which
// the searched pixels' bound rules out long before the quick bound does.  Which pixels become pivots
// affects only the speed.  Their complete searches are searches of the
// stage; their residual searches are counted as well.  False when a search
// reached the work bound.
bool search_pivots(stage& st, pruning_state& pr) {
  pivot_tables& bounds = pr.bounds;
  const int n = st.n();
  const int pivots = pivot_count(st.g);
  std::vector<char> wanted(static_cast<std::size_t>(n));
  for (int v = 0; v < n; ++v) wanted[v] = bounds.large_part(v) ? 1 : 0;
  std::vector<int> picks{0};
  while (!picks.empty() && bounds.pivots() < pivots) {
    // a poll per batch as well as the searches' own, so that an interrupt
    // and the progress display are served however few entries a batch pops
    poll_due();
    if (static_cast<int>(picks.size()) > pivots - bounds.pivots())
      picks.resize(pivots - bounds.pivots());
    pivot_results found(picks.size());
    if (!search_batch(st, bounds, picks, found)) return false;
    const int before = bounds.pivots();
    add_batch(st, pr, picks, found);
    if (bounds.pivots() >= first_pivots && bounds.pivots() / first_pivots > before / first_pivots) {
      bounds.finish();
      // where the first pivots' bounds skip none of the sample although
      // they lie close above the best length (a thin ring: every source
      // ends a path nearly as long as the crack), more pivots would only
      // add their residual searches and tables; loose bounds (a comb's
      // teeth) still tighten with more pivots
      if (before < first_pivots) {
        const sample_count c = sample_skips(st, pr);
        if (c.skipped == 0 && c.loosest < close_bound) return true;
      }
      drop_unwanted(bounds, pr.by_searched, st.best.length, wanted);
    }
    picks = bounds.farthest_batch(wanted, pivot_batch);
  }
  return true;
}

// The searches of the other sources, shared by the threads that take them
// in cluster-list order: the best length published so far, the sources the
// searched pixels' bounds ruled out and the residual searches run for those
// bounds (past a trial, the residual searches go on only while each has
// ruled out a source).
class other_sources {
 public:
  other_sources(stage& st, pruning_state& pr) : st_(st), pr_(pr), best_length_(st.best.length) {}

  // One thread's working space and scratch.
  struct worker_space {
    explicit worker_space(search_space& space) : ws(space) {}
    search_space& ws;
    std::vector<double> scratch, resid;
    residual_heap queue;
  };

  // Searches or rules out source s, keeping its pair in mine if it beats
  // it.  False when a search reached the work bound.
  bool take(int s, bool pays, worker_space& w, best_pair& mine) {
    const float target = best_length_.get();
    if (pr_.by_searched.rules_out(s, target)) {
      ruled_out_.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
    return pays ? search_bounded(s, target, w, mine) : search_completely(s, w, mine);
  }

 private:
  void keep(const best_pair& own, best_pair& mine) {
    if (beats(own, mine)) {
      mine = own;
      best_length_.raise(mine.length);
    }
  }

  bool bounds_still_pay() const {
    const int b = bounding_.load(std::memory_order_relaxed);
    return b < bounding_trial || ruled_out_.load(std::memory_order_relaxed) >= b;
  }

  // The complete search; a source whose own longest path is well below the
  // best one then bounds the sources near it.
  bool search_completely(int s, worker_space& w, best_pair& mine) {
    best_pair own;
    count_searches(1);
    if (!complete_search(st_.mode, st_.g, s, w.ws, own)) return false;
    keep(own, mine);
    if (own.length < bounding_share * best_length_.get() && bounds_still_pay()) {
      bounding_.fetch_add(1, std::memory_order_relaxed);
      count_searches(1);
      pr_.bounds.residual_costs(s, w.resid, w.queue);
      pr_.by_searched.add(s, w.ws.dist, w.resid);
    }
    return true;
  }

  // Skipped when the pivots' bounds stay below the target, otherwise the
  // search with the live-entry stop.
  bool search_bounded(int s, float target, worker_space& w, best_pair& mine) {
    const pivot_tables& bounds = pr_.bounds;
    if (is_below(bounds.quick_length(s), target)) return true;
    const source_bound b = bounds.evaluate(s, target, w.scratch);
    if (is_below(b.max_length, target)) return true;  // s cannot matter
    best_pair own;
    count_searches(1);
    if (!search_in_mode<true>(st_.mode, st_.g, s, w.ws, own, bounds.entry_test(b, target),
                              target, [&](float t) { return bounds.entry_test(b, t); }))
      return false;
    keep(own, mine);
    return true;
  }

  stage& st_;
  pruning_state& pr_;
  published_length best_length_;
  std::atomic<int> ruled_out_{0}, bounding_{0};
};

// The other sources, taken in cluster-list order by the threads: skipped
// when their bound stays below the best length found so far, otherwise
// searched with the live-entry stop.  Each thread keeps the best of its own
// searches' pairs; which sources are skipped depends on the schedule, the
// pair that wins does not.
//
// Where the bounds skip few sources (a ring, an annulus: nearly every pixel
// ends a path about as long as the crack), evaluating them costs more than
// it saves; when a sample shows less than a fifth skipped (`pays` false),
// the rest get their complete searches without the pivots' bounds, which is
// always exact, so that no shape costs much more than the complete search.
// The searched pixels' bound U(s) is tested either way, in O(1); there the
// complete searches whose own path stays below bounding_share of the best
// add their bounds, which on noisy discs and annuli rule out half the
// sources.
bool search_others(stage& st, pruning_state& pr, bool pays) {
  const int n = st.n();
  const int threads = threads_for(n);
  std::vector<best_pair> found(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  std::atomic<bool> tripped{false};
  other_sources others(st, pr);
  run_workers(threads, [&](int worker) {
    search_space own_space(worker == 0 ? 0 : n);
    other_sources::worker_space w(worker == 0 ? st.ws : own_space);
    interrupt_poller& poller = search_poller;
    best_pair mine;
    for (;;) {
      const int s = next.fetch_add(1, std::memory_order_relaxed);
      if (s >= n || tripped.load(std::memory_order_relaxed)) break;
      if (pr.done[s]) continue;
      progress_source_done();  // searched or ruled out
      poller.tick();
      if (!others.take(s, pays, w, mine)) {
        tripped.store(true, std::memory_order_relaxed);
        break;
      }
    }
    found[static_cast<std::size_t>(worker)] = mine;
  });
  if (tripped.load()) return false;
  for (const best_pair& f : found) st.merge(f);
  return true;
}

}  // namespace

bool can_prune(const cluster_graph& g) {
  return g.n >= min_pruned && g.weights_regular && g.min_cost_per_length > 0 &&
         std::isfinite(g.min_cost_per_length) && static_cast<double>(g.n) * float_eps < 0.25;
}

bool pruned_searches(stage& st) {
  pruning_state pr(st.g);
  if (!search_pivots(st, pr)) return false;
  pr.bounds.finish();
  const bool pays = bounds_pay(st, pr);
  if (!search_others(st, pr, pays)) return false;
  rerun_for_path(st);
  return true;
}

}  // namespace longest_path
