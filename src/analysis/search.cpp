// One least-cost search: its poller, its work bound, the complete search.
#include "search.h"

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

}  // namespace longest_path
