// libFuzzer harness over the default detector's native filters: the input's
// first bytes choose the grid (1 to 64 a side), the scales, the two weights,
// the thread count and the directions of the straight runs; the rest are the
// grey values (one byte each, a few of them made huge).  The ridge response
// must be a number at every pixel (never NaN) with a scale and an angle in
// range, and the same response and centre lines without the scales and
// angles; the straight runs through its positive pixels must be 0 off them,
// at least a pixel on them, and no longer than sqrt(2) per cell of the
// grid's longer side; with a
// shortest run, the same runs where they reach it and 0 elsewhere.  The
// response in units (cuts from the input) then gives the candidate
// clusters: every candidate labelled, 8-neighbours alike, numbered in scan
// order, the sizes summing to the candidates; and the evidence image: kept
// pixels below the cut, every other one above it, the same on one thread as
// on several.  Any difference aborts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../src/analysis/hooks.h"
#include "../src/detect/clusters.h"
#include "../src/detect/evidence.h"
#include "../src/detect/ridge.h"
#include "../src/detect/straight.h"

// the host's poller: nothing to poll here
void poll_interrupt() {}

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "detector check failed: %s\n", what);
  std::abort();
}

// The candidate clusters' invariants on the units u.
void check_clusters(const std::vector<double>& u, int w, int h, const cluster_cuts& cuts,
                    const std::vector<int>& labels, int count, const std::vector<int>& size) {
  const std::size_t n = u.size();
  long long members = 0;
  int seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool candidate = u[i] > cuts.low;
    if (candidate != (labels[i] > 0)) fail("a candidate's label");
    if (labels[i] > count) fail("a label past the count");
    if (labels[i] > seen + 1) fail("labels out of scan order");
    if (labels[i] == seen + 1) ++seen;
    if (!candidate) continue;
    ++members;
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const int j = labels[static_cast<std::size_t>(nx) + static_cast<std::size_t>(ny) * w];
        if (j > 0 && j != labels[i]) fail("8-neighbours in two clusters");
      }
  }
  if (seen != count) fail("the cluster count");
  long long total = 0;
  for (int k = 0; k < count; ++k) total += size[k];
  if (total != members) fail("the cluster sizes");
}

struct bytes {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
  int next() { return pos < size ? data[pos++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bytes in{data, size};
  const int w = 1 + in.next() % 64, h = 1 + in.next() % 64;
  const int n_sigmas = 1 + in.next() % 4;
  double sigmas[4];
  for (int i = 0; i < n_sigmas; ++i) sigmas[i] = 0.25 + in.next() / 16.0;
  const double edge = in.next() / 64.0, sides = in.next() / 64.0;
  const int threads = 1 + in.next() % 3;
  const int n_dir = 1 + in.next() % 48;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<double> grey(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int b = in.next();
    grey[i] = b == 255 && in.next() > 200 ? 1e300 : b;
  }
  std::vector<double> response(n), normal(n), run(n);
  std::vector<int> scale(n), dir(n);
  std::vector<unsigned char> centre(n);
  ridge_input grey_in;
  grey_in.real = grey.data();
  ridge_response(grey_in, w, h, sigmas, n_sigmas, edge, sides, response.data(),
                 scale.data(), normal.data(), centre.data(), threads);
  // without the scales and angles: the same response and centre lines
  std::vector<double> lines_response(n);
  std::vector<unsigned char> lines_centre(n);
  ridge_response(grey_in, w, h, sigmas, n_sigmas, edge, sides, lines_response.data(), nullptr,
                 nullptr, lines_centre.data(), threads);
  for (std::size_t i = 0; i < n; ++i)
    if (!(lines_response[i] == response[i]) || lines_centre[i] != centre[i])
      fail("the lines-only response or centre differs");
  std::vector<unsigned char> mask(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(response[i])) fail("a response is NaN");
    if (scale[i] < 0 || scale[i] >= n_sigmas) fail("a scale out of range");
    if (!(normal[i] >= 0 && normal[i] < 3.14159265358979324)) fail("an angle out of range");
    if (centre[i] > 1) fail("a centre flag");
    mask[i] = response[i] > 0;
  }
  straight_runs(mask.data(), w, h, n_dir, 0, run.data(), dir.data(), threads);
  // a run counts one step per cell, at most the longer side's cells, each
  // step at most sqrt(2) long (a few cells on a steep line can count more
  // than the grid's diagonal)
  const double diagonal = std::max(w, h) * std::sqrt(2.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!mask[i] && run[i] != 0) fail("a run off the mask");
    if (mask[i] && !(run[i] >= 1 && run[i] <= diagonal + 1e-9)) fail("a run's length");
    if (dir[i] < 0 || dir[i] >= n_dir) fail("a direction out of range");
  }
  const double min_run = in.next() / 4.0;
  std::vector<double> long_run(n);
  std::vector<int> long_dir(n);
  straight_runs(mask.data(), w, h, n_dir, min_run, long_run.data(), long_dir.data(), threads);
  for (std::size_t i = 0; i < n; ++i) {
    const bool on = run[i] >= min_run && run[i] > 0;
    if (long_run[i] != (on ? run[i] : 0.0) || long_dir[i] != (on ? dir[i] : 0))
      fail("a run with a shortest length");
  }

  // the response in units, with cuts from the input
  cluster_cuts cuts;
  cuts.low = in.next() / 32.0;
  cuts.high = cuts.low + in.next() / 32.0;
  cuts.depth = in.next() / 64.0 - 1;
  cuts.scale = 0.01 + in.next() / 16.0;
  cuts.centre = in.next() / 64.0 - 2;
  cuts.min_length = in.next() / 8.0;
  cuts.compact = in.next() / 128.0;
  std::vector<double> units(n);
  for (std::size_t i = 0; i < n; ++i) units[i] = (response[i] - cuts.centre) / cuts.scale;
  std::vector<unsigned char> exclude(n);
  const bool excluding = in.next() % 2 == 1;
  for (std::size_t i = 0; i < n; ++i) exclude[i] = excluding && i % 7 == 3;
  std::vector<int> labels(n);
  const std::size_t room = static_cast<std::size_t>(max_clusters(w, h));
  std::vector<int> sizes(room), good(room);
  const int count = candidate_clusters(units.data(), excluding ? exclude.data() : nullptr, w,
                                       h, cuts, labels.data(), sizes.data(), good.data());
  if (count < 0 || static_cast<std::size_t>(count) > room) fail("the cluster count's room");
  std::vector<double> seen_units(units);
  if (excluding)
    for (std::size_t i = 0; i < n; ++i) if (exclude[i]) seen_units[i] = -HUGE_VAL;
  check_clusters(seen_units, w, h, cuts, labels, count, sizes);

  const double level = 1 + in.next();
  std::vector<unsigned char> kept(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k < count; ++k) kept[k] = good[k] != 0;
  std::vector<double> image(n), image_1(n);
  evidence_image(units.data(), labels.data(), kept.data(), level, cuts.low, n, image.data(),
                 threads);
  evidence_image(units.data(), labels.data(), kept.data(), level, cuts.low, n,
                 image_1.data(), 1);
  const double cut = evidence_cut(level, cuts.low);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(image[i] == image_1[i])) fail("the evidence differs between thread counts");
    const bool keep = labels[i] > 0 && kept[labels[i] - 1];
    if (keep != (image[i] < cut)) fail("the evidence's kept set");
  }
  return 0;
}
