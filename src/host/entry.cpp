// The analysis entry point.
#include <algorithm>

#include "../analysis/grid.h"
#include "../analysis/path_search.h"
#include "../analysis/progress.h"
#include "../analysis/state.h"
#include "../analysis/weight_check.h"
#include "../analysis/workers.h"
#include "analysis_guard.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"
#include "progress_hook.h"
#include "result_list.h"
#include "results.h"

SEXP maxriss2(SEXP image, SEXP w_arg, SEXP threshold, SEXP alpha_arg, SEXP beta_arg,
              SEXP min_size);

extern "C" SEXP quarnel(SEXP image, SEXP w_arg, SEXP threshold, SEXP alpha_arg, SEXP beta_arg,
                        SEXP min_size) {
  return maxriss2(image, w_arg, threshold, alpha_arg, beta_arg, min_size);
}

// The quarnel entry point keeps its six arguments; the R layer sets the
// thread count through this one before each call and restores the previous
// count, which it returns, after it.
extern "C" SEXP quarnel_set_threads(SEXP threads) {
  return Rf_ScalarInteger(set_worker_threads(count_argument(threads, "threads")));
}

namespace {

// Copies the image into the grid, v[x + y W] to bild[x][y], in square tiles:
// the image runs along x and the grid's columns along y, so a plain loop
// would stride through one of them.
void copy_image(const double* values) {
  constexpr int tile = 64;
  const std::size_t w = static_cast<std::size_t>(W);
  for (int y0 = 0; y0 < H; y0 += tile) {
    const int y1 = std::min(H, y0 + tile);
    for (int x0 = 0; x0 < W; x0 += tile) {
      const int x1 = std::min(W, x0 + tile);
      for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
          bild[x][y] = static_cast<float>(values[x + static_cast<std::size_t>(y) * w]);
    }
  }
}

// The native phase: builds the grid from the image vector, refuses steps of
// negative weight (the search would not come to an end) and runs the scan.
// Everything it allocates is released when it returns or throws.
void scan_image(const double* values) {
  if (H == 0) {
    findRisse();
    return;
  }
  bound_grid<float> grid(bild, W, H, 0.0f);
  copy_image(values);
  check_step_weights();
  findRisse();
}

void analyse(const double* values) {
  analysis_running_scope running;
  clear_collections();
  num_protected = 0;
  progress_reset();
  try {
    scan_image(values);
  } catch (...) {
    // A call that ends early returns nothing of what it collected; its
    // storage need not wait for the next call.
    clear_collections();
    throw;
  }
}

// One warning per cluster whose searches were recomputed with falling float
// costs, raised once the native phase is over.
void warn_recomputed() {
  for (const recomputed_cluster& c : recomputed_clusters)
    Rf_warningcall(R_NilValue,
                   "cluster %d (%d pixels): a path search ran past its work bound, as equal-cost "
                   "paths multiplied at costs of 2048 and more; the cluster was searched again "
                   "with every step lowering the stored float cost",
                   c.number, c.pixels);
}

}  // namespace

// Converts and stores the arguments, runs the native phase behind the
// barrier and turns the collections into the result list.  No object with a
// destructor lives in this frame, so R may raise errors from it.
SEXP maxriss2(SEXP image, SEXP w_arg, SEXP threshold, SEXP alpha_arg, SEXP beta_arg,
              SEXP min_size) {
  refuse_nested_analysis();
  // The hook armed for this call, if any, is this call's alone.
  const progress_hook progress = take_progress_hook();
  // the analysis's own conversions: a first value as R converts it
  const float threshold_value = static_cast<float>(Rf_asReal(threshold));
  const float alpha_value = static_cast<float>(Rf_asReal(alpha_arg));
  const float beta_value = static_cast<float>(Rf_asReal(beta_arg));
  const int min_size_value = Rf_asInteger(min_size);

  int n = 0;
  const double* values = image_argument(image, n);
  const int w_value = extent_argument(w_arg);

  riss_schwelle = threshold_value;
  alpha = alpha_value;
  beta = beta_value;
  minSize = min_size_value;
  W = w_value;
  H = n / W;

  behind_barrier([values, &progress] {
    const progress_scope reporting(progress);
    analyse(values);
  });
  warn_recomputed();

  Rprintf("%i cracks found\n", static_cast<int>(cracks.size()));
  SEXP result = build_result_list();
  Rf_unprotect(num_protected);
  Rf_unprotect(1);  // the progress hook
  clear_collections();
  return result;
}
