// The features, all linear in the pixels: separable Gaussian smoothing,
// differences of Gaussians, the Hessian's eigenvalues of the smoothed image
// (a dark line is a large positive eigenvalue across it and a small one
// along it), local z-scores from box sums, and black top-hats (closing minus
// image: what a square of that size fills in, a crack narrower than it).
#include "features.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "closing.h"
#include "hooks.h"
#include "workers.h"

namespace {

const double smooth_scales[] = {1, 2, 4, 8};
const int hessian_scales = 3;          // of smooth_scales: 1, 2, 4
const int box_sizes[] = {7, 15, 31};
const int closing_sizes[] = {5, 11, 21};

const char* const names[] = {
  "grey",
  "gauss_1", "gauss_2", "gauss_4", "gauss_8",
  "dog_1_2", "dog_2_4", "dog_4_8",
  "hessian_hi_1", "hessian_lo_1", "hessian_hi_2", "hessian_lo_2",
  "hessian_hi_4", "hessian_lo_4",
  "zscore_7", "zscore_15", "zscore_31",
  "tophat_5", "tophat_11", "tophat_21",
};
const int n_features = sizeof names / sizeof names[0];

// Splits [0, n) into contiguous ranges, one per thread.
template <class F>
void parallel_ranges(int n, int threads, const F& body) {
  const int t = std::max(1, std::min(threads, n));
  run_workers(t, [&](int k) {
    const long begin = static_cast<long>(n) * k / t;
    const long end = static_cast<long>(n) * (k + 1) / t;
    body(static_cast<int>(begin), static_cast<int>(end));
  });
}

std::vector<double> gauss_kernel(double sigma) {
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> k(2 * r + 1);
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& v : k) v /= sum;
  return k;
}

// Gaussian smoothing with the border repeated; first along x (within a
// column), then along y.
void gauss(const double* in, double* out, int w, int h, double sigma, int threads) {
  const std::vector<double> k = gauss_kernel(sigma);
  const int r = static_cast<int>(k.size() / 2);
  std::vector<double> tmp(static_cast<std::size_t>(w) * h);
  parallel_ranges(h, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const double* col = in + static_cast<std::size_t>(y) * w;
      double* dst = tmp.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int i = -r; i <= r; ++i) s += k[i + r] * col[std::min(w - 1, std::max(0, x + i))];
        dst[x] = s;
      }
    }
  });
  parallel_ranges(h, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      double* dst = out + static_cast<std::size_t>(y) * w;
      std::fill(dst, dst + w, 0.0);
      for (int i = -r; i <= r; ++i) {
        const int yy = std::min(h - 1, std::max(0, y + i));
        const double* src = tmp.data() + static_cast<std::size_t>(yy) * w;
        const double c = k[i + r];
        for (int x = 0; x < w; ++x) dst[x] += c * src[x];
      }
    }
  });
}

// Eigenvalues of the Hessian of g (central differences, border repeated),
// scaled by sigma^2 so that scales compare.
void hessian(const double* g, double* hi, double* lo, int w, int h, double sigma, int threads) {
  const double norm = sigma * sigma;
  parallel_ranges(h, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int ym = std::max(0, y - 1), yp = std::min(h - 1, y + 1);
      for (int x = 0; x < w; ++x) {
        const int xm = std::max(0, x - 1), xp = std::min(w - 1, x + 1);
        auto at = [&](int a, int b) { return g[a + static_cast<std::size_t>(b) * w]; };
        const double c = at(x, y);
        const double dxx = at(xp, y) - 2 * c + at(xm, y);
        const double dyy = at(x, yp) - 2 * c + at(x, ym);
        const double dxy = (at(xp, yp) - at(xp, ym) - at(xm, yp) + at(xm, ym)) / 4;
        const double mean = (dxx + dyy) / 2;
        const double half = (dxx - dyy) / 2;
        const double root = std::sqrt(half * half + dxy * dxy);
        const std::size_t p = x + static_cast<std::size_t>(y) * w;
        hi[p] = norm * (mean + root);
        lo[p] = norm * (mean - root);
      }
    }
  });
}

// (value - local mean) / local standard deviation over a k x k box cut at
// the borders, from summed-area tables of the values and their squares.
void zscore(const double* g, double* out, int w, int h, int k, int threads) {
  const std::size_t sw = static_cast<std::size_t>(w) + 1;
  std::vector<double> s((sw) * (h + 1), 0.0), q((sw) * (h + 1), 0.0);
  for (int y = 0; y < h; ++y) {
    double row_s = 0, row_q = 0;
    for (int x = 0; x < w; ++x) {
      const double v = g[x + static_cast<std::size_t>(y) * w];
      row_s += v;
      row_q += v * v;
      s[(x + 1) + (y + 1) * sw] = s[(x + 1) + y * sw] + row_s;
      q[(x + 1) + (y + 1) * sw] = q[(x + 1) + y * sw] + row_q;
    }
  }
  const int r = k / 2;
  parallel_ranges(h, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const int b0 = std::max(0, y - r), b1 = std::min(h, y + r + 1);
      for (int x = 0; x < w; ++x) {
        const int a0 = std::max(0, x - r), a1 = std::min(w, x + r + 1);
        auto box = [&](const std::vector<double>& t) {
          return t[a1 + b1 * sw] - t[a0 + b1 * sw] - t[a1 + b0 * sw] + t[a0 + b0 * sw];
        };
        const double n = static_cast<double>(a1 - a0) * (b1 - b0);
        const double mean = box(s) / n;
        const double var = std::max(0.0, box(q) / n - mean * mean);
        const std::size_t p = x + static_cast<std::size_t>(y) * w;
        out[p] = (g[p] - mean) / std::sqrt(var + 1e-4);
      }
    }
  });
}

}  // namespace

int feature_count() { return n_features; }

const char* feature_name(int i) { return i >= 0 && i < n_features ? names[i] : ""; }

void pixel_features(const double* grey, int w, int h, double* out, int threads) {
  const std::size_t n = static_cast<std::size_t>(w) * h;
  if (n == 0) return;
  auto column = [&](int f) { return out + n * f; };
  std::copy(grey, grey + n, column(0));
  for (int s = 0; s < 4; ++s) {
    gauss(grey, column(1 + s), w, h, smooth_scales[s], threads);
    poll_interrupt();
  }
  for (int s = 0; s < 3; ++s) {
    const double* a = column(1 + s);
    const double* b = column(2 + s);
    double* d = column(5 + s);
    for (std::size_t p = 0; p < n; ++p) d[p] = a[p] - b[p];
  }
  for (int s = 0; s < hessian_scales; ++s)
    hessian(column(1 + s), column(8 + 2 * s), column(9 + 2 * s), w, h, smooth_scales[s], threads);
  poll_interrupt();
  for (int b = 0; b < 3; ++b) zscore(grey, column(14 + b), w, h, box_sizes[b], threads);
  poll_interrupt();
  // the three closings side by side, one per thread
  run_workers(std::min(threads, 3), [&](int t) {
    for (int c = t; c < 3; c += std::min(threads, 3)) {
      double* d = column(17 + c);
      std::copy(grey, grey + n, d);
      grey_closing(d, w, h, closing_sizes[c]);
      for (std::size_t p = 0; p < n; ++p) d[p] -= grey[p];
    }
  });
}
