#include "ridge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../analysis/hooks.h"
#include "../analysis/workers.h"

namespace {

// The coefficients of the third-order recursive Gaussian (Young and van
// Vliet, 1995): forward then backward, each y[n] = B x[n] + sum b_i y[n-i].
struct recursive_gauss {
  double B, b1, b2, b3;
  explicit recursive_gauss(double sigma) {
    sigma = std::max(sigma, 0.5);
    const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330
                                  : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
    b1 = (2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q) / b0;
    b2 = -(1.4281 * q * q + 1.26661 * q * q * q) / b0;
    b3 = 0.422205 * q * q * q / b0;
    B = 1.0 - (b1 + b2 + b3);
  }
};

// One line of n values at stride s, smoothed in place; the borders are
// continued with their edge value (the filter's steady state).
void smooth_line(double* v, int n, std::ptrdiff_t s, const recursive_gauss& g) {
  if (n < 2) return;
  double p1 = v[0], p2 = v[0], p3 = v[0];
  for (int i = 0; i < n; ++i) {
    const double y = g.B * v[i * s] + g.b1 * p1 + g.b2 * p2 + g.b3 * p3;
    p3 = p2; p2 = p1; p1 = y;
    v[i * s] = y;
  }
  p1 = p2 = p3 = v[(n - 1) * s];
  for (int i = n - 1; i >= 0; --i) {
    const double y = g.B * v[i * s] + g.b1 * p1 + g.b2 * p2 + g.b3 * p3;
    p3 = p2; p2 = p1; p1 = y;
    v[i * s] = y;
  }
}

// Across the lines: the same recursion run on whole columns at once, so
// that memory is read in order.  Rows y0..y1 of columns... here the grid is
// w x h with x fastest; this smooths along y for x in [x0, x1).
void smooth_across(double* v, int w, int h, int x0, int x1, const recursive_gauss& g) {
  if (h < 2 || x1 <= x0) return;
  const int m = x1 - x0;
  std::vector<double> p1(v + x0, v + x1), p2(p1), p3(p1);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      const double* last = v + static_cast<std::ptrdiff_t>(h - 1) * w + x0;
      std::copy(last, last + m, p1.begin());
      p2 = p1; p3 = p1;
    }
    for (int k = 0; k < h; ++k) {
      const int y = pass == 0 ? k : h - 1 - k;
      double* row = v + static_cast<std::ptrdiff_t>(y) * w + x0;
      for (int i = 0; i < m; ++i) {
        const double out = g.B * row[i] + g.b1 * p1[i] + g.b2 * p2[i] + g.b3 * p3[i];
        p3[i] = p2[i]; p2[i] = p1[i]; p1[i] = out;
        row[i] = out;
      }
    }
  }
}

// Splits [0, n) into `parts` ranges and runs f(begin, end) on each, on the
// worker threads.
template <class F>
void in_parts(int n, int threads, F f) {
  const int parts = std::max(1, std::min(threads, n / 64));
  if (parts <= 1) { f(0, n); return; }
  run_workers(parts, [&](int t) {
    const int b = static_cast<int>(static_cast<long long>(n) * t / parts);
    const int e = static_cast<int>(static_cast<long long>(n) * (t + 1) / parts);
    f(b, e);
  });
}

// L at a point between pixels (bilinear), the grid's border continued.
double sample_at(const double* l, int w, int h, double x, double y) {
  x = std::min(std::max(x, 0.0), static_cast<double>(w - 1));
  y = std::min(std::max(y, 0.0), static_cast<double>(h - 1));
  const int x0 = std::min(static_cast<int>(x), std::max(w - 2, 0));
  const int y0 = std::min(static_cast<int>(y), std::max(h - 2, 0));
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const double fx = x - x0, fy = y - y0;
  const double* a = l + static_cast<std::ptrdiff_t>(y0) * w;
  const double* b = l + static_cast<std::ptrdiff_t>(y1) * w;
  return (1 - fy) * ((1 - fx) * a[x0] + fx * a[x1]) + fy * ((1 - fx) * b[x0] + fx * b[x1]);
}

// The input's values from `begin` to `end` into l: a copy, or their
// logarithms; an integer image of a narrow range (a photo's 256 grey
// values) through a table of the same logarithms.
void fill_input(const ridge_input& in, const std::vector<double>& table, int lowest,
                std::ptrdiff_t begin, std::ptrdiff_t end, double* l) {
  if (!in.log) {
    std::copy(in.real + begin, in.real + end, l + begin);
    return;
  }
  const auto logged = [&](double v) { return std::log(v + in.add); };
  if (in.real != nullptr) {
    if (!table.empty()) {
      for (std::ptrdiff_t i = begin; i < end; ++i) {
        const double v = in.real[i];
        l[i] = std::isfinite(v) ? table[static_cast<std::size_t>(v - lowest)] : logged(in.level);
      }
      return;
    }
    for (std::ptrdiff_t i = begin; i < end; ++i)
      l[i] = logged(std::isfinite(in.real[i]) ? in.real[i] : in.level);
    return;
  }
  for (std::ptrdiff_t i = begin; i < end; ++i) {
    const int v = in.integer[i];
    l[i] = v == ridge_input::missing ? logged(in.level)
           : !table.empty() ? table[static_cast<std::size_t>(static_cast<long long>(v) - lowest)]
           : logged(static_cast<double>(v));
  }
}

constexpr double pi = 3.14159265358979323846;

// The angle across the line, in [0, pi), from the eigenvector (nx, ny) of
// length len (0 where there is none).
double normal_angle(double nx, double ny, double len) {
  double a = len > 0 ? std::atan2(ny, nx) : 0.0;
  if (a < 0) a += pi;
  return a >= 0 && a < pi ? a : 0.0;
}

// The step to the nearest pixel across the line, (dx, dy) each in -1..1,
// packed as (dx + 1) + 3 (dy + 1).
unsigned char pack_step(int dx, int dy) {
  return static_cast<unsigned char>((dx + 1) + 3 * (dy + 1));
}

unsigned char step_of_angle(double a) {
  return pack_step(static_cast<int>(std::lround(std::cos(a))),
                   static_cast<int>(std::lround(std::sin(a))));
}

// step_of_angle(normal_angle(nx, ny, len)) without the angle: the rounded
// cosine and sine are nx / len and ny / len (the direction turned into the
// upper half plane).  Where either lies within 1e-9 of a rounding boundary
// (0.5), the angle is far from the axes' rounding or the length is extreme,
// the angle is taken after all, so the step is always the same: the two
// ways differ by a few units in the last place, far less than the margin.
unsigned char step_across(double nx, double ny, double len) {
  if (!(len > 1e-150 && len < 1e150)) return step_of_angle(normal_angle(nx, ny, len));
  double x = nx, y = ny;
  if (y < 0) { x = -x; y = -y; }
  const double c = x / len, sn = y / len;
  const double band = 1e-9;
  if (!(sn > 1e-6) || std::fabs(std::fabs(c) - 0.5) < band || std::fabs(sn - 0.5) < band)
    return step_of_angle(normal_angle(nx, ny, len));
  return pack_step(c >= 0.5 ? 1 : c <= -0.5 ? -1 : 0, sn >= 0.5 ? 1 : 0);
}

}  // namespace

void ridge_response(const ridge_input& in, int w, int h, const double* sigmas, int n_sigmas,
                    double edge_penalty, double sides, double* response, int* scale,
                    double* normal, unsigned char* centre, int threads) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * h;
  std::fill(response, response + n, -HUGE_VAL);
  if (scale) std::fill(scale, scale + n, 0);
  if (normal) std::fill(normal, normal + n, 0.0);
  // without the angles, the centre flags hold each pixel's step across the
  // line until the last pass (the step of angle 0 where no scale scored)
  if (!normal && centre) std::fill(centre, centre + n, pack_step(1, 0));
  std::vector<double> L(static_cast<std::size_t>(n));
  std::vector<double> table;
  int lowest = 0;
  if (in.log && n > 0) {
    // a narrow range of integers (a photo's grey values, as integers or
    // as whole doubles) goes through a table of their logarithms: the
    // same sums and logarithms, once per value instead of once per pixel
    // and scale
    bool whole = true;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (std::ptrdiff_t i = 0; i < n && whole; ++i) {
      double v;
      if (in.integer != nullptr) {
        if (in.integer[i] == ridge_input::missing) continue;
        v = in.integer[i];
      } else {
        v = in.real[i];
        if (!std::isfinite(v)) continue;
        whole = v == std::floor(v) && std::fabs(v) < 1e9;
      }
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (whole && low <= high && high - low < (1 << 16)) {
      lowest = static_cast<int>(low);
      table.resize(static_cast<std::size_t>(high - low) + 1);
      for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = std::log(static_cast<double>(static_cast<long long>(lowest) + static_cast<long long>(k)) + in.add);
    }
  }
  for (int s = 0; s < n_sigmas; ++s) {
    const double sigma = sigmas[s];
    const recursive_gauss g(sigma);
    double* l = L.data();
    in_parts(h, threads, [&](int y0, int y1) {
      fill_input(in, table, lowest, static_cast<std::ptrdiff_t>(y0) * w,
                 static_cast<std::ptrdiff_t>(y1) * w, l);
    });
    in_parts(h, threads, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) smooth_line(l + static_cast<std::ptrdiff_t>(y) * w, w, 1, g);
    });
    poll_interrupt();
    in_parts(w, threads, [&](int x0, int x1) { smooth_across(l, w, h, x0, x1, g); });
    poll_interrupt();
    const double norm = sigma * sigma;
    in_parts(h, threads, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const int ym = y > 0 ? y - 1 : y, yp = y + 1 < h ? y + 1 : y;
        const double* r0 = l + static_cast<std::ptrdiff_t>(ym) * w;
        const double* r1 = l + static_cast<std::ptrdiff_t>(y) * w;
        const double* r2 = l + static_cast<std::ptrdiff_t>(yp) * w;
        for (int x = 0; x < w; ++x) {
          const int xm = x > 0 ? x - 1 : x, xp = x + 1 < w ? x + 1 : x;
          const double lxx = r1[xp] - 2.0 * r1[x] + r1[xm];
          const double lyy = r2[x] - 2.0 * r1[x] + r0[x];
          const double lxy = 0.25 * (r2[xp] - r2[xm] - r0[xp] + r0[xm]);
          const double half = 0.5 * (lxx + lyy);
          const double root = std::sqrt(0.25 * (lxx - lyy) * (lxx - lyy) + lxy * lxy);
          const double l1 = half + root, l2 = half - root;
          const double gx = 0.5 * (r1[xp] - r1[xm]), gy = 0.5 * (r2[x] - r0[x]);
          double score = norm * (l1 - std::fabs(l2)) -
                         edge_penalty * sigma * std::sqrt(gx * gx + gy * gy);
          const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * w + x;
          // the sides' test can only lower the score: skipped where the
          // score would not win anyway
          if (!(score > response[i])) continue;
          // across the line: the eigenvector of l1
          double nx = lxy, ny = l1 - lxx;
          if (std::fabs(nx) + std::fabs(ny) < 1e-300) { nx = l1 - lyy; ny = lxy; }
          const double len = std::sqrt(nx * nx + ny * ny);
          if (sides > 0 && score > 0) {
            // both sides at 2 sigma must be brighter than the centre: the
            // lesser rise bounds the score
            if (len > 0) {
              const double d = 2.0 * sigma / len;
              const double a = sample_at(l, w, h, x + d * nx, y + d * ny);
              const double b = sample_at(l, w, h, x - d * nx, y - d * ny);
              score = std::min(score, sides * (std::min(a, b) - r1[x]));
            }
          }
          if (score > response[i]) {
            response[i] = score;
            if (scale) scale[i] = s;
            if (normal) normal[i] = normal_angle(nx, ny, len);
            else if (centre) centre[i] = step_across(nx, ny, len);
          }
        }
      }
    });
    poll_interrupt();
  }
  if (!centre) return;
  in_parts(h, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) {
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * w + x;
        const int step = normal ? step_of_angle(normal[i]) : centre[i];
        const int dx = step % 3 - 1, dy = step / 3 - 1;
        auto at = [&](int sx, int sy) {
          const int xx = std::min(std::max(x + sx, 0), w - 1);
          const int yy = std::min(std::max(y + sy, 0), h - 1);
          return response[static_cast<std::ptrdiff_t>(yy) * w + xx];
        };
        centre[i] = response[i] >= at(dx, dy) && response[i] >= at(-dx, -dy);
      }
  });
}
