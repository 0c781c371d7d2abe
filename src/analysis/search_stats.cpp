// The stage's counters and switch, shared by every thread.
#include "search_stats.h"

#include <atomic>
#include <cstdint>
#include <cstring>

bool prune_searches = true;

namespace {

std::atomic<std::int64_t> searches{0};
// The peak as the bits of a non-negative double, whose order they share.
std::atomic<std::uint64_t> peak_bits{0};

}  // namespace

void count_searches(int k) { searches.fetch_add(k, std::memory_order_relaxed); }

double searches_run() { return static_cast<double>(searches.load(std::memory_order_relaxed)); }

void note_work(double per_step) {
  std::uint64_t bits;
  std::memcpy(&bits, &per_step, sizeof bits);
  std::uint64_t seen = peak_bits.load(std::memory_order_relaxed);
  while (bits > seen && !peak_bits.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
  }
}

double work_peak() {
  const std::uint64_t bits = peak_bits.load(std::memory_order_relaxed);
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

void reset_search_stats() {
  searches.store(0, std::memory_order_relaxed);
  peak_bits.store(0, std::memory_order_relaxed);
}
