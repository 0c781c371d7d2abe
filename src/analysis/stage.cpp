// The stage's path rebuild and its thread count.
#include "stage.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "workers.h"

namespace longest_path {

// The walk is bounded by the cluster's size, so a broken chain cannot run
// away.
void rebuild_path(stage& st) {
  const best_pair& best = st.best;
  std::vector<punkt>& path = st.path;
  path.clear();
  int p = best.end;
  for (int steps = 0; p != best.start; ++steps) {
    if (steps >= st.n() || p < 0)
      throw analysis_error("internal error: the crack path does not lead back to its start");
    path.push_back(st.cluster[p]);
    p = st.ws.pred[p];
  }
  path.push_back(st.cluster[best.start]);
}

void rerun_for_path(stage& st) {
  best_pair again;
  const auto none = [](float) { return entry_bound{}; };
  std::size_t work = SIZE_MAX;
  const int s = st.best.start, end = st.best.end;
  if (st.mode.strict)
    search_from<false, true>(st.g, s, st.ws, again, entry_bound{}, -1.0f, none, work, end);
  else
    search_from<false, false>(st.g, s, st.ws, again, entry_bound{}, -1.0f, none, work, end);
  rebuild_path(st);
}

int threads_for(int n) {
  constexpr int min_threaded = 256;
  if (n < min_threaded || in_parallel_run()) return 1;
  // More threads than cores finish no sooner, and each holds its own search
  // space: a huge count asked for would only exhaust memory or the system's
  // threads.  The result is the same for every count.
  const int cores = static_cast<int>(std::min(std::thread::hardware_concurrency(), 1024u));
  const int threads = worker_threads();
  return cores > 0 ? std::min(threads, cores) : std::min(threads, 1024);
}

}  // namespace longest_path
