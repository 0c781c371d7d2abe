// libFuzzer harness over the default detector's native filters: the input's
// first bytes choose the grid (1 to 64 a side), the scales, the two weights,
// the thread count and the directions of the straight runs; the rest are the
// grey values (one byte each, a few of them made huge).  The ridge response
// must be a number at every pixel (never NaN) with a scale and an angle in
// range; the straight runs through its positive pixels must be 0 off them,
// at least a pixel on them, and no longer than the grid's diagonal.  Any
// difference aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../src/analysis/hooks.h"
#include "../src/detect/ridge.h"
#include "../src/detect/straight.h"

// the host's poller: nothing to poll here
void poll_interrupt() {}

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "detector check failed: %s\n", what);
  std::abort();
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
  std::vector<unsigned char> mask(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(response[i])) fail("a response is NaN");
    if (scale[i] < 0 || scale[i] >= n_sigmas) fail("a scale out of range");
    if (!(normal[i] >= 0 && normal[i] < 3.14159265358979324)) fail("an angle out of range");
    if (centre[i] > 1) fail("a centre flag");
    mask[i] = response[i] > 0;
  }
  straight_runs(mask.data(), w, h, n_dir, 0, run.data(), dir.data(), threads);
  const double diagonal = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h);
  for (std::size_t i = 0; i < n; ++i) {
    if (!mask[i] && run[i] != 0) fail("a run off the mask");
    if (mask[i] && !(run[i] >= 1 && run[i] <= diagonal + 1e-9)) fail("a run's length");
    if (dir[i] < 0 || dir[i] >= n_dir) fail("a direction out of range");
  }
  return 0;
}
