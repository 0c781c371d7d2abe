#include "evidence.h"

#include <algorithm>
#include <cmath>

#include "../analysis/hooks.h"
#include "../analysis/workers.h"

double evidence_cut(double level, double low) { return level / (1 + low); }

double evidence_margin(double cut) { return std::max(std::fabs(cut), 1e-30) * 1e-5; }

void evidence_image(const double* units, const int* labels, const unsigned char* kept,
                    double level, double low, std::ptrdiff_t n, double* image, int threads) {
  const double cut = evidence_cut(level, low);
  const double margin = evidence_margin(cut);
  const double near = cut + margin, below = cut - margin;
  auto part = [&](std::ptrdiff_t b, std::ptrdiff_t e) {
    for (std::ptrdiff_t i = b; i < e; ++i) {
      const double u = units[i];
      // a NaN stays NaN, as the largest of it and 0
      const double e_i = level / (1 + (u > 0 || std::isnan(u) ? u : 0.0));
      const bool keep = labels[i] > 0 && kept[labels[i] - 1];
      double v = e_i;
      // rejected pixels near or below the cut go to the surface's level
      // (and past the margin, should the level itself be that low)
      if (!keep && v < near) v = level;
      if (v < near) v = keep ? std::min(v, below) : near;
      image[i] = v;
    }
  };
  const std::ptrdiff_t chunk = 1 << 16;
  const int parts = static_cast<int>(std::max<std::ptrdiff_t>(
      1, std::min<std::ptrdiff_t>(threads, n / chunk)));
  if (parts <= 1) {
    for (std::ptrdiff_t b = 0; b < n; b += chunk) {
      part(b, std::min(n, b + chunk));
      poll_interrupt();
    }
    return;
  }
  run_workers(parts, [&](int t) {
    const std::ptrdiff_t b = n * t / parts, e = n * (t + 1) / parts;
    for (std::ptrdiff_t s = b; s < e; s += chunk) {
      part(s, std::min(e, s + chunk));
      poll_interrupt();
    }
  });
}
