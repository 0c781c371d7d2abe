#include "straight.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../analysis/hooks.h"
#include "../analysis/workers.h"

namespace {

// One direction: the digital lines y = y0 + round(t * x) (or x = x0 +
// round(t * y) for the steep ones), |t| <= 1, one per integer offset; along
// each the runs of set pixels, whose length is written to every pixel of
// the run where it beats the best so far.
struct line_family {
  bool steep;   // stepping along y
  double t;     // the slope against the stepping axis
  double step;  // the Euclidean length of one step
};

void walk_lines(const unsigned char* mask, int w, int h, const line_family& f, int d,
                long first, long last, double min_run, double* run, int* dir) {
  const int n = f.steep ? h : w;       // steps along a line
  const int across = f.steep ? w : h;  // the other axis
  // one more cell than steps: the walk below stores every step's pixel
  // before it knows whether the pixel is set
  std::vector<std::ptrdiff_t> cells(static_cast<std::size_t>(n) + 1);
  // the line's offset at each step, the same for every line of the family
  std::vector<long> shift(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s) shift[s] = std::lround(f.t * s);
  // runs of fewer cells than `need` are shorter than min_run: they are
  // passed over without a look (the exact test is in close())
  const double cells_needed = std::floor(min_run / f.step) - 1;
  const int need = cells_needed < 1 ? 1
                   : cells_needed > n ? n + 1 : static_cast<int>(cells_needed);
  for (long o = first; o < last; ++o) {
    int count = 0;
    auto close = [&] {
      const double len = count * f.step;
      if (len >= min_run)
        for (int k = 0; k < count; ++k) {
          const std::ptrdiff_t i = cells[k];
          if (len > run[i]) { run[i] = len; dir[i] = d; }
        }
      count = 0;
    };
    // the steps whose line lies on the grid: one stretch of s
    int s0 = 0, s1 = n;
    while (s0 < n && (o + shift[s0] < 0 || o + shift[s0] >= across)) ++s0;
    while (s1 > s0 && (o + shift[s1 - 1] < 0 || o + shift[s1 - 1] >= across)) --s1;
    for (int s = s0; s < s1; ++s) {
      const long c = o + shift[s];
      const std::ptrdiff_t i = f.steep ? static_cast<std::ptrdiff_t>(s) * w + c
                                       : static_cast<std::ptrdiff_t>(c) * w + s;
      // without a branch on the pixel: stored, and the count kept or reset;
      // only a run long enough to count is closed
      const int set = mask[i] != 0;
      cells[count] = i;
      if (!set && count >= need) close();
      count = (count + 1) & -set;
    }
    if (count) close();
  }
}

}  // namespace

void straight_runs(const unsigned char* mask, int w, int h, int n_dir, double min_run,
                   double* run, int* dir, int threads) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
  std::fill(run, run + n, 0.0);
  std::fill(dir, dir + n, 0);
  const double pi = 3.14159265358979323846;
  for (int d = 0; d < n_dir; ++d) {
    const double a = pi * d / n_dir;
    const double c = std::cos(a), s = std::sin(a);
    line_family f;
    f.steep = std::fabs(s) > std::fabs(c);
    f.t = f.steep ? c / s : s / c;
    f.step = std::sqrt(1.0 + f.t * f.t);
    const int n_steps = f.steep ? h : w;
    const int across = f.steep ? w : h;
    // the offsets whose line meets the grid
    const long shift = std::lround(std::fabs(f.t) * (n_steps - 1));
    const long lo = f.t > 0 ? -shift : 0, hi = f.t > 0 ? across : across + shift;
    const long lines = hi - lo;
    const int parts = static_cast<int>(std::max(1L, std::min<long>(threads, lines / 64)));
    // a pixel lies on one line of the family only: the parts write apart
    auto part = [&](int k) {
      const long b = lo + lines * k / parts, e = lo + lines * (k + 1) / parts;
      walk_lines(mask, w, h, f, d, b, e, min_run, run, dir);
    };
    if (parts <= 1) part(0); else run_workers(parts, part);
    poll_interrupt();
  }
}
