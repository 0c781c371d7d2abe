// An internal entry point for the automatic threshold of the R layer:
//
//   .Call("quarnel_components", mask, W, PACKAGE = "quarnel")
//
// takes a logical or integer vector (nonzero and not NA: a member) and the
// grid's first extent, and returns an integer vector of the same length:
// 0 for a non-member, else the number of its 8-connected component.
#include "../analysis/components.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

extern "C" SEXP quarnel_components(SEXP mask, SEXP w_arg) {
  R_xlen_t n = 0;
  const int* in = mask_argument(mask, "mask", n);
  const int w = extent_argument(w_arg);
  const int h = columns_of(n, w, "mask");

  // NA is INT_MIN in both types: turned into 0 here, so the native phase
  // sees plain 0/1 and never calls R.
  SEXP members = Rf_protect(Rf_allocVector(INTSXP, n));
  int* flags = INTEGER(members);
  for (R_xlen_t i = 0; i < n; ++i) flags[i] = in[i] != 0 && in[i] != NA_INTEGER;
  SEXP labels = Rf_protect(Rf_allocVector(INTSXP, n));
  int* out = INTEGER(labels);

  behind_barrier([=] { label_components(flags, w, h, out); });
  Rf_unprotect(2);
  return labels;
}
