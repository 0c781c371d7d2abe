// The internal entry point for the cluster census:
//
//   .Call("quarnel_census", image, W, threshold, PACKAGE = "quarnel")
//
// takes the image and W as the analysis entry does (a double vector, H =
// its length %/% W) and the threshold rounded to float, and returns
// list(dark_pixels = <double>, sizes = <integer vector, one per cluster>).
#include <cstdint>
#include <cstring>

#include "../analysis/census.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

namespace {

// Kept between calls like the analysis's collections, so that nothing with
// a destructor lives in a frame from which R may jump (the result vector's
// allocation); the next call empties it.
cluster_census last_census;

}  // namespace

extern "C" SEXP quarnel_census(SEXP image, SEXP w_arg, SEXP threshold_arg) {
  int n = 0;
  const double* values = image_argument(image, n);
  const int w = extent_argument(w_arg);
  const float threshold = static_cast<float>(number_argument(threshold_arg, "threshold"));
  const int h = n / w;

  behind_barrier([=] {
    try {
      count_clusters(values, w, h, threshold, last_census);
    } catch (...) {
      last_census.sizes = std::vector<std::int32_t>();
      throw;
    }
  });

  const R_xlen_t clusters = static_cast<R_xlen_t>(last_census.sizes.size());
  SEXP sizes = Rf_protect(Rf_allocVector(INTSXP, clusters));
  if (clusters > 0)
    std::memcpy(INTEGER(sizes), last_census.sizes.data(),
                static_cast<std::size_t>(clusters) * sizeof(int));
  SEXP result = Rf_protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, Rf_ScalarReal(static_cast<double>(last_census.dark_pixels)));
  SET_VECTOR_ELT(result, 1, sizes);
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(names, 0, Rf_mkChar("dark_pixels"));
  SET_STRING_ELT(names, 1, Rf_mkChar("sizes"));
  Rf_setAttrib(result, R_NamesSymbol, names);
  // the storage goes now, not at the next call: it can be as large as the image
  last_census.sizes = std::vector<std::int32_t>();
  Rf_unprotect(3);
  return result;
}
