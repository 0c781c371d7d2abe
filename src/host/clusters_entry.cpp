// Internal entry points for the default detector of the R layer, the stages
// after the ridge filter:
//
//   .Call("quarnel_ridge_clusters", units, W, cuts, exclude, PACKAGE = "quarnel")
//
// takes the response in robust units (a double vector on a grid of W rows),
// the cuts c(low, high, depth, centre, scale, min_length, compact) and a
// logical vector of pixels that are never candidates (or NULL), and returns
// list(labels, size, good): the 8-connected clusters of the pixels above the
// low cut, numbered in the order of their first pixel, with each one's
// pixel count and verdict (detect/clusters.h).
//
//   .Call("quarnel_ridge_evidence", units, labels, kept, c(level, low), threads,
//         PACKAGE = "quarnel")
//
// takes the units, those labels and one flag per cluster, and returns the
// evidence image (detect/evidence.h) as a double vector.
#include <cmath>

#include "../detect/clusters.h"
#include "../detect/evidence.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"
#include "named_list.h"

extern "C" SEXP quarnel_ridge_clusters(SEXP units_arg, SEXP w_arg, SEXP cuts_arg,
                                       SEXP exclude_arg) {
  R_xlen_t n = 0;
  const double* units = doubles_argument(units_arg, "units", n);
  const int w = extent_argument(w_arg);
  const int h = columns_of(n, w, "units");
  R_xlen_t n_cuts = 0;
  const double* c = doubles_argument(cuts_arg, "cuts", n_cuts);
  if (n_cuts != 7) Rf_error("'cuts' must hold 7 numbers: low, high, depth, centre, scale, "
                            "min_length, compact");
  cluster_cuts cuts;
  cuts.low = c[0]; cuts.high = c[1]; cuts.depth = c[2]; cuts.centre = c[3];
  cuts.scale = c[4]; cuts.min_length = c[5]; cuts.compact = c[6];
  // the exclusions as bytes in an R vector: nothing to free on an R error
  SEXP flags = R_NilValue;
  const unsigned char* exclude = nullptr;
  if (exclude_arg != R_NilValue) {
    R_xlen_t m = 0;
    const int* e = mask_argument(exclude_arg, "exclude", m);
    if (m != n) Rf_error("'exclude' must be NULL or as long as 'units'");
    flags = Rf_allocVector(RAWSXP, n);
    unsigned char* f = RAW(flags);
    for (R_xlen_t i = 0; i < n; ++i) f[i] = e[i] != 0 && e[i] != NA_INTEGER;
    exclude = f;
  }
  Rf_protect(flags);
  SEXP labels = Rf_protect(Rf_allocVector(INTSXP, n));
  int* out = INTEGER(labels);
  // room for the most clusters the grid can hold, cut to the count after
  const R_xlen_t room = n > 0 ? static_cast<R_xlen_t>(max_clusters(w, h)) : 0;
  SEXP size_v = Rf_protect(Rf_allocVector(INTSXP, room));
  SEXP good_v = Rf_protect(Rf_allocVector(LGLSXP, room));
  int* size = INTEGER(size_v);
  int* good = LOGICAL(good_v);
  int count = 0;
  int* count_out = &count;
  if (n > 0) {
    behind_barrier([=] {
      *count_out = candidate_clusters(units, exclude, w, h, cuts, out, size, good);
    });
  }
  size_v = Rf_protect(Rf_xlengthgets(size_v, count));
  good_v = Rf_protect(Rf_xlengthgets(good_v, count));
  static const char* const names[] = {"labels", "size", "good"};
  SEXP result = Rf_protect(named_list(names, 3));
  SET_VECTOR_ELT(result, 0, labels);
  SET_VECTOR_ELT(result, 1, size_v);
  SET_VECTOR_ELT(result, 2, good_v);
  Rf_unprotect(7);
  return result;
}

extern "C" SEXP quarnel_ridge_evidence(SEXP units_arg, SEXP labels_arg, SEXP kept_arg,
                                       SEXP level_arg, SEXP threads_arg) {
  R_xlen_t n = 0;
  const double* units = doubles_argument(units_arg, "units", n);
  if (TYPEOF(labels_arg) != INTSXP || XLENGTH(labels_arg) != n)
    Rf_error("'labels' must be an integer vector as long as 'units'");
  R_xlen_t n_kept = 0;
  const int* kept_in = mask_argument(kept_arg, "kept", n_kept);
  const int* labels = INTEGER(labels_arg);
  for (R_xlen_t i = 0; i < n; ++i)
    if (labels[i] < 0 || labels[i] > n_kept)
      Rf_error("'labels' must be 0 or the number of a cluster in 'kept'");
  R_xlen_t n_level = 0;
  const double* lv = doubles_argument(level_arg, "level", n_level);
  if (n_level != 2 || !std::isfinite(lv[0]) || !std::isfinite(lv[1]))
    Rf_error("'level' must be two finite numbers: the surface's level and the low cut");
  const int threads = count_argument(threads_arg, "threads");
  SEXP kept_v = Rf_protect(Rf_allocVector(RAWSXP, n_kept));
  unsigned char* kept = RAW(kept_v);
  for (R_xlen_t k = 0; k < n_kept; ++k) kept[k] = kept_in[k] == 1;
  SEXP image = Rf_protect(Rf_allocVector(REALSXP, n));
  double* out = REAL(image);
  const double level = lv[0], low = lv[1];
  if (n > 0)
    behind_barrier([=] { evidence_image(units, labels, kept, level, low, n, out, threads); });
  Rf_unprotect(2);
  return image;
}
