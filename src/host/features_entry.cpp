// The internal entry point of the trained detector's features:
//
//   .Call("quarnel_features", values, W, threads, PACKAGE = "quarnel")
//
// takes a double vector of finite grey values on a grid of W rows and the
// number of threads, and returns a double matrix with one row per pixel and
// one named column per feature.
#include <cmath>

#include "../analysis/features.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

extern "C" SEXP quarnel_features(SEXP values, SEXP w_arg, SEXP threads_arg) {
  int n = 0;
  const double* grey = image_argument(values, n, "values");
  const int w = extent_argument(w_arg);
  const int h = columns_of(n, w, "values");
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(grey[i])) Rf_error("'values' must be finite grey values");
  const int threads = count_argument(threads_arg, "threads");
  const int f = feature_count();

  SEXP result = Rf_protect(Rf_allocMatrix(REALSXP, n, f));
  SEXP names = Rf_protect(Rf_allocVector(STRSXP, f));
  for (int i = 0; i < f; ++i) SET_STRING_ELT(names, i, Rf_mkChar(feature_name(i)));
  SEXP dimnames = Rf_protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(dimnames, 1, names);
  Rf_setAttrib(result, R_DimNamesSymbol, dimnames);
  double* out = REAL(result);
  behind_barrier([=] { pixel_features(grey, w, h, out, threads); });
  Rf_unprotect(3);
  return result;
}
