// One least-cost search and what the stage keeps of it.
#include "search.h"

#include <algorithm>
#include <thread>

#include "workers.h"

namespace longest_path {

thread_local interrupt_poller search_poller(1u << 16);

std::size_t work_per_step = 64;

search_mode first_mode(const cluster_graph& g) {
  search_mode mode;
  mode.work = work_per_step * (g.steps.size() + 1);
  return mode;
}

bool complete_search(const search_mode& mode, const cluster_graph& g, int s, search_space& ws,
                     best_pair& best) {
  return search_in_mode<false>(mode, g, s, ws, best, entry_bound{}, -1.0f,
                               [](float) { return entry_bound{}; });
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

void rerun_for_path(const search_mode& mode, const cluster_graph& g, const best_pair& best,
                    search_space& ws, std::vector<punkt>& path, const std::vector<punkt>& cluster) {
  best_pair again;
  const auto none = [](float) { return entry_bound{}; };
  std::size_t work = SIZE_MAX;
  if (mode.strict)
    search_from<false, true>(g, best.start, ws, again, entry_bound{}, -1.0f, none, work, best.end);
  else
    search_from<false, false>(g, best.start, ws, again, entry_bound{}, -1.0f, none, work, best.end);
  rebuild_path(path, best, ws, cluster, g.n);
}

int threads_for(int n) {
  constexpr int kMinThreaded = 256;
  if (n < kMinThreaded) return 1;
  // More threads than cores finish no sooner, and each holds its own search
  // space: a huge count asked for would only exhaust memory or the system's
  // threads.  The result is the same for every count.
  const int cores = static_cast<int>(std::min(std::thread::hardware_concurrency(), 1024u));
  const int threads = std::max(1, analysis_threads);
  return cores > 0 ? std::min(threads, cores) : std::min(threads, 1024);
}

}  // namespace longest_path
