#include "widths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hooks.h"

namespace {

// The largest r with r * r < n, for n >= 1.
long long isqrt_below(std::uint64_t n) {
  long long r = static_cast<long long>(std::sqrt(static_cast<double>(n - 1)));
  while (r > 0 && static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(r) >= n) --r;
  while (static_cast<std::uint64_t>(r + 1) * static_cast<std::uint64_t>(r + 1) < n) ++r;
  return r;
}

// One row of the second pass: given the column distances g of the row's
// cells, writes the squared distance of every cell to the background, the
// minimum over i of (u - i)^2 + g(i)^2, taken from the lower envelope of
// those parabolas (each g(i) is finite: the padding rows are background).
void envelope_row(std::uint32_t* row, std::size_t w, std::vector<long long>& g,
                  std::vector<long long>& s, std::vector<long long>& t) {
  const long long n = static_cast<long long>(w);
  for (long long i = 0; i < n; ++i) g[i] = row[i];
  auto f = [&g](long long x, long long i) { return (x - i) * (x - i) + g[i] * g[i]; };
  // First x at which the parabola of u lies below that of i (for i < u).
  auto sep = [&g](long long i, long long u) {
    return (u * u - i * i + g[u] * g[u] - g[i] * g[i]) / (2 * (u - i));
  };
  long long q = 0;
  s[0] = 0;
  t[0] = 0;
  for (long long u = 1; u < n; ++u) {
    while (q >= 0 && f(t[q], s[q]) > f(t[q], u)) --q;
    if (q < 0) {
      q = 0;
      s[0] = u;
    } else {
      // After the loop the parabola s[q] is no worse at t[q], so sep >= t[q] >= 0
      // and integer division truncates as a floor would.
      const long long start = 1 + sep(s[q], u);
      if (start < n) {
        ++q;
        s[q] = u;
        t[q] = start;
      }
    }
  }
  for (long long u = n - 1; u >= 0; --u) {
    row[u] = static_cast<std::uint32_t>(f(u, s[q]));
    if (u == t[q]) --q;
  }
}

}  // namespace

distance_box cluster_distances(const std::vector<punkt>& cluster) {
  if (cluster.empty()) throw analysis_error("a crack's cluster holds no pixels");
  long long x_min = cluster[0].x, x_max = x_min, y_min = cluster[0].y, y_max = y_min;
  for (const punkt& p : cluster) {
    x_min = std::min<long long>(x_min, p.x);
    x_max = std::max<long long>(x_max, p.x);
    y_min = std::min<long long>(y_min, p.y);
    y_max = std::max<long long>(y_max, p.y);
  }
  const unsigned long long w = static_cast<unsigned long long>(x_max - x_min) + 3;
  const unsigned long long h = static_cast<unsigned long long>(y_max - y_min) + 3;
  // A squared distance is at most min(w, h)^2 / 4, so this bound keeps it in
  // 32 bits; the cell count must be addressable.
  const unsigned long long max_cells =
      static_cast<unsigned long long>(std::numeric_limits<std::size_t>::max()) /
      sizeof(std::uint32_t);
  if (std::min(w, h) > 65536 || w > max_cells / h)
    throw analysis_error("a crack's cluster spans too large a box to measure");

  distance_box box;
  box.x0 = x_min - 1;
  box.y0 = y_min - 1;
  box.w = static_cast<std::size_t>(w);
  box.h = static_cast<std::size_t>(h);
  box.d2.assign(box.w * box.h, 0);
  for (const punkt& p : cluster)
    box.d2[static_cast<std::size_t>(p.x - box.x0) + static_cast<std::size_t>(p.y - box.y0) * box.w] =
        1;

  interrupt_poller poller(64);
  // First pass: distance along each column to the nearest background cell,
  // down the rows and back up (rows 0 and h - 1 are padding, all background).
  for (std::size_t j = 1; j + 1 < box.h; ++j) {
    poller.tick();
    std::uint32_t* cur = &box.d2[j * box.w];
    const std::uint32_t* prev = cur - box.w;
    for (std::size_t i = 0; i < box.w; ++i) cur[i] = cur[i] ? prev[i] + 1 : 0;
  }
  for (std::size_t j = box.h - 2; j >= 1; --j) {
    poller.tick();
    std::uint32_t* cur = &box.d2[j * box.w];
    const std::uint32_t* next = cur + box.w;
    for (std::size_t i = 0; i < box.w; ++i) cur[i] = std::min(cur[i], next[i] + 1);
  }

  // Second pass along each row; the padding rows stay 0.
  std::vector<long long> g(box.w), s(box.w), t(box.w);
  box.row_max.assign(box.h, 0);
  for (std::size_t j = 1; j + 1 < box.h; ++j) {
    poller.tick();
    std::uint32_t* row = &box.d2[j * box.w];
    envelope_row(row, box.w, g, s, t);
    box.row_max[j] = *std::max_element(row, row + box.w);
    box.max_d2 = std::max(box.max_d2, box.row_max[j]);
  }
  return box;
}

std::uint32_t covering_d2(const distance_box& box, punkt p) {
  const long long i = p.x - box.x0;
  const long long j = p.y - box.y0;
  const long long w = static_cast<long long>(box.w);
  const long long h = static_cast<long long>(box.h);
  if (i < 1 || j < 1 || i > w - 2 || j > h - 2 ||
      box.at(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) == 0)
    throw analysis_error("a path pixel lies outside its crack's cluster");

  std::uint32_t best = box.at(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
  if (best == box.max_d2) return best;
  // A disc that covers p has its centre q at |p - q|^2 < d2(q) <= max_d2.
  const long long reach = isqrt_below(box.max_d2);
  for (long long jj = std::max(j - reach, 1LL); jj <= std::min(j + reach, h - 2); ++jj) {
    const std::uint64_t dy2 = static_cast<std::uint64_t>((jj - j) * (jj - j));
    const std::uint32_t row_max = box.row_max[static_cast<std::size_t>(jj)];
    if (row_max <= best || row_max <= dy2) continue;
    const long long reach_x = isqrt_below(row_max - dy2);
    const std::uint32_t* row = &box.d2[static_cast<std::size_t>(jj) * box.w];
    for (long long ii = std::max(i - reach_x, 1LL); ii <= std::min(i + reach_x, w - 2); ++ii) {
      const std::uint32_t q = row[ii];
      if (q > best && q > dy2 + static_cast<std::uint64_t>((ii - i) * (ii - i))) best = q;
    }
  }
  return best;
}

std::vector<double> local_widths(const std::vector<punkt>& cluster,
                                 const std::vector<punkt>& path) {
  std::vector<double> widths;
  if (path.empty()) return widths;
  const distance_box box = cluster_distances(cluster);
  widths.reserve(path.size());
  interrupt_poller poller(16);
  for (const punkt& p : path) {
    poller.tick();
    widths.push_back(2.0 * std::sqrt(static_cast<double>(covering_d2(box, p))) - 1.0);
  }
  return widths;
}
