// The longest-path stage.  A least-cost search runs from every pixel of the
// cluster (or is shown unable to matter, see pruning.cpp); the best pair
// over all searches is the crack.
#include "path_search.h"

#include <atomic>

#include "handover.h"
#include "progress.h"
#include "pruning.h"
#include "search.h"
#include "search_stats.h"
#include "workers.h"

std::vector<recomputed_cluster> recomputed_clusters;

void reset_recomputed_clusters() { recomputed_clusters.clear(); }

namespace {

using namespace longest_path;

// The complete search from every source in cluster-list order; the path is
// rebuilt whenever the best pair comes from the search just run.
// False when a search reached the work bound.
bool search_in_order(const search_mode& mode, const cluster_graph& g,
                     const std::vector<punkt>& cluster, int n, search_space& ws,
                     best_pair& best, std::vector<punkt>& path) {
  for (int s = 0; s < n; ++s) {
    count_searches(1);
    if (!complete_search(mode, g, s, ws, best)) return false;
    progress_source_done();
    if (best.start == s) rebuild_path(path, best, ws, cluster, n);
  }
  return true;
}

// The same on several threads: each takes the next source, keeps the best
// of its own searches' pairs, and the pairs are merged in the order of
// beats(); the winner's search then runs once more for its path.  Every
// source is searched in every schedule, so whether one reaches the work
// bound does not depend on the schedule.
bool search_threaded(const search_mode& mode, const cluster_graph& g,
                     const std::vector<punkt>& cluster, int n, search_space& ws,
                     best_pair& best, std::vector<punkt>& path, int threads) {
  std::vector<best_pair> found(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  std::atomic<bool> tripped{false};
  run_workers(threads, [&](int worker) {
    search_space own_space(worker == 0 ? 0 : n);
    search_space& space = worker == 0 ? ws : own_space;
    best_pair mine;
    for (;;) {
      const int s = next.fetch_add(1, std::memory_order_relaxed);
      if (s >= n || tripped.load(std::memory_order_relaxed)) break;
      best_pair own;
      count_searches(1);
      if (!complete_search(mode, g, s, space, own)) {
        tripped.store(true, std::memory_order_relaxed);
        break;
      }
      progress_source_done();
      if (beats(own, mine)) mine = own;
    }
    found[static_cast<std::size_t>(worker)] = mine;
  });
  if (tripped.load()) return false;
  for (const best_pair& f : found)
    if (beats(f, best)) best = f;
  rerun_for_path(mode, g, best, ws, path, cluster);
  return true;
}

bool search_all(const search_mode& mode, const cluster_graph& g,
                const std::vector<punkt>& cluster, int n, search_space& ws, best_pair& best,
                std::vector<punkt>& path) {
  const int threads = threads_for(n);
  if (threads <= 1) return search_in_order(mode, g, cluster, n, ws, best, path);
  return search_threaded(mode, g, cluster, n, ws, best, path, threads);
}

// The stage's searches in one mode, pruned where the bounds hold.
bool run_searches(const search_mode& mode, const cluster_graph& g,
                  const std::vector<punkt>& cluster, int n, search_space& ws, best_pair& best,
                  std::vector<punkt>& path) {
  best = best_pair{};
  path.clear();
  if (prune_searches && can_prune(g, n))
    return pruned_searches(mode, g, cluster, n, ws, best, path);
  return search_all(mode, g, cluster, n, ws, best, path);
}

}  // namespace

void longest_crack_path(const std::vector<punkt>& cluster, int n) {
  cluster_graph g;
  g.build(cluster, cluster_index);
  search_space ws(n);
  std::vector<punkt> path;  // the path stack: its back is the top
  best_pair best;

  // A search that reaches the work bound has met equal-cost entries
  // multiplying; the whole cluster is then searched again with falling
  // float costs, so that every source sees the same rule.
  search_mode mode = first_mode(g);
  if (!run_searches(mode, g, cluster, n, ws, best, path)) {
    mode.strict = true;
    run_searches(mode, g, cluster, n, ws, best, path);
    recomputed_clusters.push_back({cracks_handed_over() + 1, n});
  }

  punkt start = cluster[best.start], end = cluster[best.end];
  printCrack(best.length, n, start, end);
  printCrackLine(path);
  if (!(max_Riss_laenge > best.length)) max_Riss_laenge = best.length;
}
