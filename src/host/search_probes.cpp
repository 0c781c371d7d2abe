// Internal entry points of the longest-path stage for the benchmark and the
// tests.  Not part of the R API; none of them changes what quarnel returns.
#include <chrono>
#include <vector>

#include "../analysis/grid.h"
#include "../analysis/path_search.h"
#include "../analysis/search.h"
#include "../analysis/search_bench.h"
#include "../analysis/search_stats.h"
#include "../analysis/state.h"
#include "../analysis/weight_check.h"
#include "analysis_guard.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

// The number of single-source searches the last analysis call ran.
extern "C" SEXP quarnel_search_count() { return Rf_ScalarReal(searches_run()); }

// Whether the stage prunes sources (TRUE, the default) or runs the complete
// search from every pixel (FALSE).  With a logical argument, sets it; returns
// the previous setting.
extern "C" SEXP quarnel_search_pruning(SEXP on) {
  const bool previous = prune_searches;
  if (TYPEOF(on) == LGLSXP && XLENGTH(on) == 1 && LOGICAL(on)[0] != NA_LOGICAL)
    prune_searches = LOGICAL(on)[0] != 0;
  else if (on != R_NilValue)
    Rf_error("'on' must be TRUE, FALSE or NULL");
  return Rf_ScalarLogical(previous ? TRUE : FALSE);
}

// The work bound of one search as a multiple of its cluster's steps.  With
// a number from 0 to 1e6, sets it; returns the previous multiple.
extern "C" SEXP quarnel_search_work_bound(SEXP factor) {
  const double previous = static_cast<double>(longest_path::work_per_step);
  if (TYPEOF(factor) == REALSXP && XLENGTH(factor) == 1 && REAL(factor)[0] >= 0 &&
      REAL(factor)[0] <= 1e6)
    longest_path::work_per_step = static_cast<std::size_t>(REAL(factor)[0]);
  else if (factor != R_NilValue)
    Rf_error("'factor' must be a number from 0 to 1e6 or NULL");
  return Rf_ScalarReal(previous);
}

// The most entries one search of the last analysis call popped, per step of
// its cluster.
extern "C" SEXP quarnel_search_work_peak() { return Rf_ScalarReal(work_peak()); }

namespace {

struct timing {
  double seconds = 0;
  double work = 0;
};

// Builds the grid and the cluster's graph as an analysis call would, refuses
// what the analysis refuses (steps of negative weight, whose searches need
// not end), then times the chosen loop from the given 0-based sources.
void time_searches(const double* values, const int* xy, int n, const std::vector<int>& sources,
                   bool floor_only, timing& out) {
  bound_grid<float> grid(bild, W, H, 0.0f);
  const std::size_t w = static_cast<std::size_t>(W);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y)
      bild[x][y] = static_cast<float>(values[x + static_cast<std::size_t>(y) * w]);
  check_step_weights();
  bound_grid<int> index_map(cluster_index, W, H, -1);
  std::vector<punkt> cluster(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int x = xy[2 * i] - 1, y = xy[2 * i + 1] - 1;
    if (x < 0 || x >= W || y < 0 || y >= H || !(riss_schwelle > bild[x][y]))
      throw analysis_error("'cluster' must hold crack pixels of the image");
    if (cluster_index[x][y] >= 0) throw analysis_error("'cluster' must hold each pixel once");
    cluster_index[x][y] = i;
    cluster[static_cast<std::size_t>(i)] = {x, y};
  }
  cluster_graph g;
  g.build(cluster, cluster_index);
  const auto t0 = std::chrono::steady_clock::now();
  out.work = floor_only ? floor_searches(g, sources) : complete_searches(g, sources);
  const auto t1 = std::chrono::steady_clock::now();
  out.seconds = std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

// Times, on one cluster of an image (its pixels as the "crackclusters"
// vector gives them), either the stage's complete search or the floor loop
// from each of the given 1-based sources.  Returns c(seconds, work): the
// number of searches, or for the floor the number of popped entries.  The
// arguments are checked as the analysis entry checks its own.
extern "C" SEXP quarnel_time_searches(SEXP image, SEXP w_arg, SEXP threshold, SEXP alpha_arg,
                                      SEXP beta_arg, SEXP cluster_xy, SEXP sources_arg,
                                      SEXP floor_arg) {
  refuse_nested_analysis();
  int length = 0, n = 0, n_sources = 0;
  const double* values = image_argument(image, length);
  const int w_value = extent_argument(w_arg);
  const double threshold_value = number_argument(threshold, "threshold");
  const double alpha_value = number_argument(alpha_arg, "alpha");
  const double beta_value = number_argument(beta_arg, "beta");
  const int* xy = pairs_argument(cluster_xy, "cluster", 1, n);
  const int* src = indices_argument(sources_arg, "sources", n, n_sources);
  const bool floor_only = flag_argument(floor_arg, "floor");

  riss_schwelle = static_cast<float>(threshold_value);
  alpha = static_cast<float>(alpha_value);
  beta = static_cast<float>(beta_value);
  W = w_value;
  H = length / W;

  timing result;
  behind_barrier([&] {
    analysis_running_scope running;
    std::vector<int> sources(src, src + n_sources);
    for (int& s : sources) s -= 1;
    time_searches(values, xy, n, sources, floor_only, result);
  });
  SEXP out = Rf_protect(Rf_allocVector(REALSXP, 2));
  REAL(out)[0] = result.seconds;
  REAL(out)[1] = result.work;
  Rf_unprotect(1);
  return out;
}
