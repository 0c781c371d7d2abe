#include "chords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hooks.h"

namespace {

bool inside(const distance_box& box, long long i, long long j) {
  if (i < 0 || j < 0 || i >= static_cast<long long>(box.w) || j >= static_cast<long long>(box.h))
    return false;
  return box.at(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) != 0;
}

// Chords taken per path pixel, spread evenly over the stretch of the
// path's direction that the pixel stands for (half-way to its neighbours):
// sampling only at pixel centres would see one phase of the edges'
// staircase and bias the mean.
constexpr int chords_per_pixel = 8;

// A chord crosses the notches of a digitised edge: gaps up to this long are
// stepped over and the pixels beyond still count.
constexpr double chord_gap = 1.5;

// Half the number of path steps over which the direction is read, and the
// most steps the chords are averaged over on either side.
constexpr int min_direction_steps = 5;
constexpr int max_direction_steps = 50;
constexpr int max_window_steps = 200;

// The path's unit direction at k, from the points about `m` steps before and
// after it.
void direction_at(const std::vector<punkt>& path, std::size_t k, std::size_t m, double& tx,
                  double& ty) {
  const std::size_t a = k >= m ? k - m : 0;
  const std::size_t b = std::min(path.size() - 1, k + m);
  tx = path[b].x - path[a].x;
  ty = path[b].y - path[a].y;
  const double n = std::hypot(tx, ty);
  if (n == 0) {
    tx = 1;
    ty = 0;
  } else {
    tx /= n;
    ty /= n;
  }
}

}  // namespace

namespace {

// Walks the ray from (px, py) along the unit direction (ux, uy) over the box
// cells; cell(i, j) says what a cell is: 0 background, 1 crack, 2 crack that
// belongs to another branch, where the walk stops and sets `clipped`.
template <class Cell>
double ray_walk(const distance_box& box, double px, double py, double ux, double uy,
                double max_gap, const Cell& cell, bool& clipped) {
  // Box cells: cell (i, j) is the square centred on (x0 + i, y0 + j).
  const double fx = px - static_cast<double>(box.x0) + 0.5;
  const double fy = py - static_cast<double>(box.y0) + 0.5;
  long long i = static_cast<long long>(std::floor(fx));
  long long j = static_cast<long long>(std::floor(fy));
  if (i < 0 || j < 0 || i >= static_cast<long long>(box.w) || j >= static_cast<long long>(box.h))
    return 0;
  const int si = ux > 0 ? 1 : -1;
  const int sj = uy > 0 ? 1 : -1;
  const double inf = std::numeric_limits<double>::infinity();
  const double di = ux != 0 ? 1 / std::fabs(ux) : inf;
  const double dj = uy != 0 ? 1 / std::fabs(uy) : inf;
  double ti = ux != 0 ? ((si > 0 ? std::floor(fx) + 1 - fx : fx - std::floor(fx)) * di) : inf;
  double tj = uy != 0 ? ((sj > 0 ? std::floor(fy) + 1 - fy : fy - std::floor(fy)) * dj) : inf;
  double length = 0, run_start = 0, left_at = 0;
  // A point just off the cluster (a chord taken beside an edge pixel) starts
  // in a gap.
  int start = cell(i, j);
  if (start == 2) {
    clipped = true;
    return 0;
  }
  bool in = start == 1;
  // Leaving the box ends the walk: its padding is background on every side.
  for (;;) {
    double t;
    if (ti < tj) {
      t = ti;
      i += si;
      ti += di;
    } else if (tj < ti) {
      t = tj;
      j += sj;
      tj += dj;
    } else {
      // through a corner: squares that touch there only at the corner still
      // join the union, as 8-connected pixels do
      t = ti;
      i += si;
      j += sj;
      ti += di;
      tj += dj;
    }
    const int what = cell(i, j);
    if (what == 2) {
      clipped = true;
      return in ? length + t - run_start : length;
    }
    const bool now = what == 1;
    if (in && !now) {
      length += t - run_start;
      left_at = t;
    } else if (!in && now) {
      run_start = t;
    }
    in = now;
    if (!in && (t - left_at >= max_gap || i < 0 || j < 0 ||
                i >= static_cast<long long>(box.w) || j >= static_cast<long long>(box.h)))
      return length;
  }
}

// Whether the path turns at k by more than about 35 degrees between its
// stretches of `m` steps before and after: the chord across a bend is a
// diagonal of it, longer than the crack is wide.
bool turns_at(const std::vector<punkt>& path, std::size_t k, std::size_t m) {
  const std::size_t a = k >= m ? k - m : 0;
  const std::size_t b = std::min(path.size() - 1, k + m);
  const double bx = path[k].x - path[a].x, by = path[k].y - path[a].y;
  const double fx = path[b].x - path[k].x, fy = path[b].y - path[k].y;
  const double nb = std::hypot(bx, by), nf = std::hypot(fx, fy);
  if (nb == 0 || nf == 0) return false;
  return (bx * fx + by * fy) / (nb * nf) < 0.82;
}

}  // namespace

double ray_inside(const distance_box& box, double px, double py, double ux, double uy,
                  double max_gap) {
  bool clipped = false;
  return ray_walk(box, px, py, ux, uy, max_gap,
                  [&box](long long i, long long j) { return inside(box, i, j) ? 1 : 0; }, clipped);
}

namespace {

// The mean chord through the stretch of the path that pixel k stands for,
// and that stretch's length (its weight in the means along the path).  With
// a clip, a chord that runs into another branch's cells is left out, and the
// weight shrinks with the share left out (0 when every chord ran into one).
double pixel_chord(const distance_box& box, const std::vector<punkt>& path, std::size_t k,
                   std::size_t direction_steps, const chord_clip* clip, double& weight) {
  const std::size_t n = path.size();
  const punkt p = path[k];
  const long long i = p.x - box.x0, j = p.y - box.y0;
  if (!inside(box, i, j)) throw analysis_error("a path pixel lies outside its crack's cluster");
  double tx, ty;
  const bool given = clip && (clip->dir_x[k] != 0 || clip->dir_y[k] != 0);
  if (given) {
    tx = clip->dir_x[k];
    ty = clip->dir_y[k];
  } else {
    direction_at(path, k, direction_steps, tx, ty);
  }
  // the stretch of the direction's axis that pixel k stands for: half-way
  // to its neighbours
  auto along = [&](std::size_t q) { return (path[q].x - p.x) * tx + (path[q].y - p.y) * ty; };
  double lo = k > 0 ? along(k - 1) / 2 : 0;
  double hi = k + 1 < n ? along(k + 1) / 2 : 0;
  if (k == 0) lo = -hi;
  if (k + 1 == n) hi = -lo;
  if (hi - lo < 0.5) {  // a turn or a single pixel: a unit stretch of its own
    lo = -0.5;
    hi = 0.5;
  }
  const int own = clip ? clip->own[k] : -1;
  const double own_place = clip && clip->place ? clip->own_place[k] : std::nan("");
  const double span = own >= 0 && clip->span ? (*clip->span)[static_cast<std::size_t>(own)] : -1;
  auto cell = [&](long long ci, long long cj) {
    if (!inside(box, ci, cj)) return 0;
    if (own < 0) return 1;
    const std::size_t c = static_cast<std::size_t>(ci) + static_cast<std::size_t>(cj) * box.w;
    const int o = (*clip->owner)[c];
    if (o < 0) return 1;
    if (o != own) return 2;
    if (std::isnan(own_place)) return 1;
    double d = std::fabs((*clip->place)[c] - own_place);
    if (span > 0) d = std::min(d, span - d);
    return d > clip->reach ? 2 : 1;
  };
  double sum = 0;
  int kept = 0;
  for (int q = 0; q < chords_per_pixel; ++q) {
    const double s = lo + (q + 0.5) / chords_per_pixel * (hi - lo);
    const double cx = p.x + s * tx;
    const double cy = p.y + s * ty;
    bool clipped = false;
    const double c = ray_walk(box, cx, cy, -ty, tx, chord_gap, cell, clipped) +
                     ray_walk(box, cx, cy, ty, -tx, chord_gap, cell, clipped);
    if (clipped) continue;
    sum += c;
    ++kept;
  }
  weight = (hi - lo) * kept / chords_per_pixel;
  if (clip && (clip->skip[k] || (!given && turns_at(path, k, direction_steps)))) weight = 0;
  return kept ? sum / kept : 0;
}

// Fills the widths of the pixels whose window held no chord (NaN) from the
// nearest measured ones on either side, their mean where there are two.
bool fill_gaps(std::vector<double>& widths) {
  const std::size_t n = widths.size();
  std::vector<double> before(n, std::nan("")), after(n, std::nan(""));
  for (std::size_t k = 0; k < n; ++k)
    before[k] = !std::isnan(widths[k]) ? widths[k] : k > 0 ? before[k - 1] : before[k];
  for (std::size_t k = n; k-- > 0;)
    after[k] = !std::isnan(widths[k]) ? widths[k] : k + 1 < n ? after[k + 1] : after[k];
  bool any = false;
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isnan(widths[k])) {
      any = true;
      continue;
    }
    const double b = before[k], a = after[k];
    widths[k] = std::isnan(b) ? a : std::isnan(a) ? b : (a + b) / 2;
  }
  return any;
}

}  // namespace

std::vector<double> chord_widths(const distance_box& box, const std::vector<punkt>& path,
                                 const chord_clip* clip) {
  const std::size_t n = path.size();
  std::vector<double> chord(n), weight(n), widths(n);
  if (n == 0) return widths;
  // A least-cost path in a uniform band runs in straight and diagonal
  // stretches rather than along the band, so its direction is read over two
  // widths (twice the widest disc's diameter) either way.
  const std::size_t direction_steps = std::min<std::size_t>(
      max_direction_steps,
      std::max<std::size_t>(min_direction_steps,
                            static_cast<std::size_t>(std::lround(4 * std::sqrt(double(box.max_d2))))));
  interrupt_poller poller(16);
  for (std::size_t k = 0; k < n; ++k) {
    poller.tick();
    chord[k] = pixel_chord(box, path, k, direction_steps, clip, weight[k]);
  }
  // Means over windows of about one chord on either side, each pixel's
  // chord weighted by its stretch, from prefix sums.
  std::vector<double> prefix(n + 1, 0.0), total(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    prefix[k + 1] = prefix[k] + chord[k] * weight[k];
    total[k + 1] = total[k] + weight[k];
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t a = std::min<std::size_t>(
        max_window_steps, std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(chord[k]))));
    const std::size_t lo = k >= a ? k - a : 0;
    const std::size_t hi = std::min(n, k + a + 1);
    const double t = total[hi] - total[lo];
    widths[k] = t > 0 ? (prefix[hi] - prefix[lo]) / t : std::nan("");
  }
  // Pixels with every chord clipped lie in a junction: their width is the
  // branches' on either side.  A path with no chord at all keeps the plain ones.
  if (clip && !fill_gaps(widths)) return chord_widths(box, path, nullptr);
  return widths;
}

std::vector<double> chord_widths(const std::vector<punkt>& cluster,
                                 const std::vector<punkt>& path) {
  if (path.empty()) return {};
  return chord_widths(cluster_distances(cluster), path, nullptr);
}
