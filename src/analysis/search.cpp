// One least-cost search: its poller, its work bound, the complete search.
#include "search.h"

#include <algorithm>

namespace longest_path {

thread_local interrupt_poller search_poller(1u << 16);

double normal_work_factor = 1000;

namespace {
// The quick bound's multiple of a cluster's steps: no search of the bench's
// shapes or of the tests' cases that ends normally comes near it.
constexpr std::size_t quick_work_per_step = 64;
}  // namespace

search_mode first_mode(const cluster_graph& g) {
  search_mode mode;
  mode.work = normal_work_factor > 0 ? quick_work_per_step * (g.steps.size() + 1) : 0;
  return mode;
}

search_mode bounded_mode(double normal, std::atomic<long long>& budget) {
  const double allowed = std::min(normal_work_factor * normal, 4e18);
  budget.store(static_cast<long long>(allowed), std::memory_order_relaxed);
  search_mode mode;
  mode.work = static_cast<std::size_t>(allowed);
  mode.budget = &budget;
  return mode;
}

bool complete_search(const search_mode& mode, const cluster_graph& g, int s, search_space& ws,
                     best_pair& best) {
  return search_in_mode<false>(mode, g, s, ws, best, entry_bound{}, -1.0f,
                               [](float) { return entry_bound{}; });
}

}  // namespace longest_path
