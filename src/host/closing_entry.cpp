// An internal entry point for the automatic threshold of the R layer:
//
//   .Call("quarnel_closing", values, W, k, PACKAGE = "quarnel")
//
// takes a double vector of finite grey values on a grid of W rows and an
// odd square size k, and returns a new double vector: their closing.
#include <cstring>

#include "../analysis/closing.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

extern "C" SEXP quarnel_closing(SEXP values, SEXP w_arg, SEXP k_arg) {
  R_xlen_t n = 0;
  const double* in = doubles_argument(values, "values", n);
  const int w = extent_argument(w_arg);
  const int k = odd_argument(k_arg, "k");
  const int h = columns_of(n, w, "values");

  SEXP result = Rf_protect(Rf_allocVector(REALSXP, n));
  double* out = REAL(result);
  if (n > 0) std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(double));
  behind_barrier([=] { grey_closing(out, w, h, k); });
  Rf_unprotect(1);
  return result;
}
