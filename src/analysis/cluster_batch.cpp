#include "cluster_batch.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <numeric>
#include <utility>

#include "handover.h"
#include "path_search.h"
#include "progress.h"
#include "stage.h"
#include "workers.h"

namespace {

// Clusters of this many pixels or more have their sources shared out as
// soon as the scan reports them: their searches alone keep every thread busy.
constexpr std::size_t shared_size = 16384;
// The collected pixels after which the collection is searched: enough
// clusters to keep the threads busy, little memory held.
constexpr std::size_t batch_pixels = std::size_t{1} << 18;

std::vector<std::vector<punkt>> collected;
std::size_t collected_pixels = 0;

// A cluster's search work grows with the square of its size.
double work_of(const std::vector<punkt>& c) {
  const double n = static_cast<double>(c.size());
  return n * n;
}

// The stage with every source of the cluster shared out, handed over.
void search_alone(const std::vector<punkt>& cluster) {
  printPoints(cluster);
  progress_cluster_started(static_cast<long long>(cluster.size()));
  longest_crack_path(cluster);
  progress_cluster_done();
}

// Which collected clusters are searched alone, with their sources shared
// out: on one thread, or any that holds more than a thread's share of the
// collection's work, which side by side would leave the others waiting.
std::vector<char> searched_alone(int threads) {
  std::vector<char> alone(collected.size(), threads <= 1 ? 1 : 0);
  if (threads <= 1) return alone;
  double total = 0;
  for (const auto& c : collected) total += work_of(c);
  for (std::size_t i = 0; i < collected.size(); ++i)
    alone[i] = work_of(collected[i]) * threads > total ? 1 : 0;
  return alone;
}

// The other clusters, one per thread, the largest first so that none is
// left to run by itself at the end; their cracks are kept by index.
void search_side_by_side(const std::vector<char>& alone, int threads,
                         std::vector<found_crack>& found) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < collected.size(); ++i)
    if (!alone[i]) order.push_back(i);
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
    return collected[a].size() > collected[b].size();
  });
  threads = std::min(threads, static_cast<int>(order.size()));
  // no cluster shows its sources' progress: several are searched at once
  progress_no_current_cluster();
  std::atomic<std::size_t> next{0};
  run_workers(threads, [&](int) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < order.size();)
      found[order[k]] = find_crack_path(collected[order[k]]);
  });
}

// Searches the collection and hands every cluster over in scan order.
void search_collected() {
  if (collected.empty()) return;
  const int threads = longest_path::threads_for(static_cast<int>(shared_size));
  const std::vector<char> alone = searched_alone(threads);
  std::vector<found_crack> found(collected.size());
  search_side_by_side(alone, threads, found);
  for (std::size_t i = 0; i < collected.size(); ++i) {
    if (alone[i]) {
      search_alone(collected[i]);
    } else {
      printPoints(collected[i]);
      progress_cluster_searched_aside();
      hand_over_crack(collected[i], found[i]);
    }
    std::vector<punkt>().swap(collected[i]);
  }
  drop_clusters();
}

}  // namespace

void search_cluster(std::vector<punkt>&& cluster) {
  if (cluster.size() >= shared_size || longest_path::threads_for(static_cast<int>(shared_size)) <= 1) {
    search_collected();
    search_alone(cluster);
    return;
  }
  collected_pixels += cluster.size();
  collected.push_back(std::move(cluster));
  if (collected_pixels >= batch_pixels) search_collected();
}

void finish_clusters() { search_collected(); }

void drop_clusters() {
  std::vector<std::vector<punkt>>().swap(collected);
  collected_pixels = 0;
}
