#include "clusters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../analysis/hooks.h"

namespace {

// What one cluster's verdict needs, gathered while it is filled.
struct cluster_box {
  int size = 0;
  int x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
  bool strong = false;
};

// The raw response of a value in units, rounded as the product and the sum
// one at a time (a fused multiply-add would round once and could move a
// value across the depth cut).
double raw_response(double u, const cluster_cuts& c) {
  volatile double product = u * c.scale;
  return product + c.centre;
}

bool verdict(const cluster_box& b, const cluster_cuts& c) {
  const double dx = static_cast<double>(b.x_hi - b.x_lo) + 1;
  const double dy = static_cast<double>(b.y_hi - b.y_lo) + 1;
  const double extent = std::sqrt(dx * dx + dy * dy);
  return b.strong && extent >= c.min_length && b.size / (extent * extent) <= c.compact;
}

}  // namespace

long long max_clusters(int w, int h) {
  return ((static_cast<long long>(w) + 1) / 2) * ((static_cast<long long>(h) + 1) / 2);
}

int candidate_clusters(const double* units, const unsigned char* exclude, int w, int h,
                       const cluster_cuts& cuts, int* labels, int* size, int* good) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
  // -1 marks a candidate not yet reached
  for (std::ptrdiff_t i = 0; i < n; ++i)
    labels[i] = units[i] > cuts.low && !(exclude && exclude[i]) ? -1 : 0;
  std::vector<int> pending;
  interrupt_poller poller(1u << 16);
  int count = 0;
  for (std::ptrdiff_t seed = 0; seed < n; ++seed) {
    poller.tick();
    if (labels[seed] != -1) continue;
    ++count;
    cluster_box box;
    box.x_lo = box.x_hi = static_cast<int>(seed % w);
    box.y_lo = box.y_hi = static_cast<int>(seed / w);
    labels[seed] = count;
    pending.push_back(static_cast<int>(seed));
    while (!pending.empty()) {
      poller.tick();
      const int i = pending.back();
      pending.pop_back();
      const int x = i % w, y = i / w;
      ++box.size;
      box.x_lo = std::min(box.x_lo, x); box.x_hi = std::max(box.x_hi, x);
      box.y_lo = std::min(box.y_lo, y); box.y_hi = std::max(box.y_hi, y);
      if (!box.strong && units[i] > cuts.high && raw_response(units[i], cuts) > cuts.depth)
        box.strong = true;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
          const int j = nx + ny * w;
          if (labels[j] != -1) continue;
          labels[j] = count;
          pending.push_back(j);
        }
    }
    size[count - 1] = box.size;
    good[count - 1] = verdict(box, cuts);
  }
  return count;
}
