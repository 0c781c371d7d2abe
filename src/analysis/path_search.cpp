// The longest-path stage.  A least-cost search runs from every pixel of the
// cluster (or is shown unable to matter, see pruning.cpp); the best pair
// over all searches is the crack.
#include "path_search.h"

#include <atomic>

#include "handover.h"
#include "normal_work.h"
#include "progress.h"
#include "pruning.h"
#include "stage.h"
#include "search_stats.h"
#include "workers.h"

std::vector<recomputed_cluster> recomputed_clusters;

void reset_recomputed_clusters() { recomputed_clusters.clear(); }

namespace {

using namespace longest_path;

// The complete search from every source in cluster-list order; the path is
// rebuilt whenever the best pair comes from the search just run.
// False when a search reached the work bound.
bool search_in_order(stage& st) {
  for (int s = 0; s < st.n(); ++s) {
    count_searches(1);
    if (!complete_search(st.mode, st.g, s, st.ws, st.best)) return false;
    progress_source_done();
    if (st.best.start == s) rebuild_path(st);
  }
  return true;
}

// The same on several threads: each takes the next source, keeps the best
// of its own searches' pairs, and the pairs are merged in the order of
// beats(); the winner's search then runs once more for its path.  Every
// source is searched in every schedule, so whether one reaches the work
// bound does not depend on the schedule.
bool search_threaded(stage& st, int threads) {
  const int n = st.n();
  std::vector<best_pair> found(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  std::atomic<bool> tripped{false};
  run_workers(threads, [&](int worker) {
    search_space own_space(worker == 0 ? 0 : n);
    search_space& space = worker == 0 ? st.ws : own_space;
    best_pair mine;
    for (;;) {
      const int s = next.fetch_add(1, std::memory_order_relaxed);
      if (s >= n || tripped.load(std::memory_order_relaxed)) break;
      best_pair own;
      count_searches(1);
      if (!complete_search(st.mode, st.g, s, space, own)) {
        tripped.store(true, std::memory_order_relaxed);
        break;
      }
      progress_source_done();
      if (beats(own, mine)) mine = own;
    }
    found[static_cast<std::size_t>(worker)] = mine;
  });
  if (tripped.load()) return false;
  for (const best_pair& f : found) st.merge(f);
  rerun_for_path(st);
  return true;
}

bool search_all(stage& st) {
  const int threads = threads_for(st.n());
  if (threads <= 1) return search_in_order(st);
  return search_threaded(st, threads);
}

// The stage's searches in its current mode, pruned where the bounds hold.
bool run_searches(stage& st) {
  st.restart();
  if (prune_searches && can_prune(st.g)) return pruned_searches(st);
  return search_all(st);
}

}  // namespace

found_crack find_crack_path(const std::vector<punkt>& cluster) {
  cluster_graph g;
  g.build(cluster, cluster_index);
  stage st(g, cluster);
  found_crack found;

  // A search past the quick bound is tried again within the cluster's work
  // bound; one past that has met equal-cost entries multiplying, and the
  // whole cluster is then searched with falling float costs, so that every
  // source sees the same rule.
  if (!run_searches(st)) {
    std::atomic<long long> budget{0};
    st.mode = bounded_mode(normal_work(g, threads_for(st.n())), budget);
    if (!run_searches(st)) {
      st.mode = search_mode{};
      st.mode.strict = true;
      run_searches(st);
      found.recomputed = true;
    }
  }
  found.best = st.best;
  found.path.swap(st.path);
  return found;
}

void hand_over_crack(const std::vector<punkt>& cluster, found_crack& crack) {
  const best_pair& best = crack.best;
  const int n = static_cast<int>(cluster.size());
  if (crack.recomputed) recomputed_clusters.push_back({cracks_handed_over() + 1, n});
  punkt start = cluster[best.start], end = cluster[best.end];
  printCrack(best.length, n, start, end);
  printCrackLine(crack.path);
  if (!(max_Riss_laenge > best.length)) max_Riss_laenge = best.length;
}

void longest_crack_path(const std::vector<punkt>& cluster) {
  found_crack crack = find_crack_path(cluster);
  hand_over_crack(cluster, crack);
}
