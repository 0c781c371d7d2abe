// An internal entry point for the default detector of the R layer:
//
//   .Call("quarnel_ridge", values, W, sigmas, edge, threads, log, PACKAGE = "quarnel")
//
// takes a double vector of finite grey values on a grid of W rows, the
// scales (positive numbers), the weights of the gradient term and of the
// sides' test, and a thread count, and returns a list: the
// dark-line response per pixel and the 1-based index of the scale that gave it.
// With log = c(level, add) the filters run on log(v + add) instead, each
// missing or infinite value v taken as level, and the values may be an
// integer vector (a photo as read): no grid of the logarithms is made.
#include <climits>
#include <cmath>
#include <vector>

#include "../detect/ridge.h"
#include "barrier.h"
#include "entry_points.h"
#include "named_list.h"

extern "C" SEXP quarnel_ridge(SEXP values, SEXP w_arg, SEXP sigmas_arg, SEXP edge_arg,
                             SEXP threads_arg, SEXP log_arg) {
  const bool logged = log_arg != R_NilValue;
  if (logged && (TYPEOF(log_arg) != REALSXP || XLENGTH(log_arg) != 2 ||
                 !std::isfinite(REAL(log_arg)[0]) || !(REAL(log_arg)[1] > 0) ||
                 !std::isfinite(REAL(log_arg)[1])))
    Rf_error("'log' must be NULL or two finite numbers, the level and a positive offset");
  if (TYPEOF(values) != REALSXP && !(logged && TYPEOF(values) == INTSXP))
    Rf_error("'values' must be a double vector, or an integer one with 'log'");
  if (TYPEOF(w_arg) != INTSXP || XLENGTH(w_arg) != 1 || INTEGER(w_arg)[0] < 1)
    Rf_error("'W' must be a single positive integer");
  if (TYPEOF(sigmas_arg) != REALSXP || XLENGTH(sigmas_arg) < 1 || XLENGTH(sigmas_arg) > 64)
    Rf_error("'sigmas' must be a double vector of 1 to 64 scales");
  if (TYPEOF(threads_arg) != INTSXP || XLENGTH(threads_arg) != 1 ||
      INTEGER(threads_arg)[0] < 1)
    Rf_error("'threads' must be a single positive integer");
  const int w = INTEGER(w_arg)[0];
  const R_xlen_t n = XLENGTH(values);
  if (n % w != 0) Rf_error("the length of 'values' must be a multiple of 'W'");
  if (n / w > INT_MAX) Rf_error("'values' is too long");
  const int h = static_cast<int>(n / w);
  const int n_sigmas = static_cast<int>(XLENGTH(sigmas_arg));
  // a plain array: the R errors below jump past any destructor
  double sigmas[64];
  for (int i = 0; i < n_sigmas; ++i) sigmas[i] = REAL(sigmas_arg)[i];
  for (int i = 0; i < n_sigmas; ++i)
    if (const double s = sigmas[i]; !(s > 0) || !std::isfinite(s) || s > 1e4)
      Rf_error("'sigmas' must be finite positive scales of at most 10000");
  ridge_input in;
  if (TYPEOF(values) == REALSXP) in.real = REAL(values);
  else in.integer = INTEGER(values);
  if (logged) {
    in.log = true;
    in.level = REAL(log_arg)[0];
    in.add = REAL(log_arg)[1];
  } else {
    for (R_xlen_t i = 0; i < n; ++i)
      if (!std::isfinite(in.real[i])) Rf_error("'values' must be finite");
  }
  const int threads = INTEGER(threads_arg)[0];
  if (TYPEOF(edge_arg) != REALSXP || XLENGTH(edge_arg) != 2 ||
      !(REAL(edge_arg)[0] >= 0 && REAL(edge_arg)[0] < 1e6) ||
      !(REAL(edge_arg)[1] >= 0 && REAL(edge_arg)[1] < 1e6))
    Rf_error("'edge' must be two numbers from 0 to 1e6: the gradient's and the sides' weights");
  const double edge[2] = {REAL(edge_arg)[0], REAL(edge_arg)[1]};

  SEXP response = Rf_protect(Rf_allocVector(REALSXP, n));
  SEXP scale = Rf_protect(Rf_allocVector(INTSXP, n));
  double* r = REAL(response);
  int* s = INTEGER(scale);
  if (n > 0) {
    const double* sg = sigmas;
    behind_barrier([=] {
      const double e0 = edge[0], e1 = edge[1];
      ridge_response(in, w, h, sg, n_sigmas, e0, e1, r, s, threads);
      for (R_xlen_t i = 0; i < n; ++i) s[i] += 1;
    });
  }
  static const char* const names[] = {"response", "scale"};
  SEXP out = Rf_protect(named_list(names, 2));
  SET_VECTOR_ELT(out, 0, response);
  SET_VECTOR_ELT(out, 1, scale);
  Rf_unprotect(3);
  return out;
}
