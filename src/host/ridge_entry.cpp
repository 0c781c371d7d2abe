// An internal entry point for the default detector of the R layer:
//
//   .Call("quarnel_ridge", values, W, sigmas, edge, threads, log, PACKAGE = "quarnel")
//
// takes a double vector of finite grey values on a grid of W rows, the
// scales (positive numbers), the weights of the gradient term and of the
// sides' test, and a thread count, and returns a list: the
// dark-line response per pixel, the 1-based index of the scale that gave it,
// the angle across the line there (radians from the rows, 0 to pi) and
// whether the pixel is a maximum of the response across the line.
// With log = c(level, add) the filters run on log(v + add) instead, each
// missing or infinite value v taken as level, and the values may be an
// integer vector (a photo as read): no grid of the logarithms is made.
#include <climits>
#include <cmath>
#include <vector>

#include "../detect/ridge.h"
#include "../detect/straight.h"
#include "barrier.h"
#include "entry_points.h"
#include "named_list.h"

// quarnel_ridge_lines takes the same arguments and returns only the
// response and the centre lines, the two the detector reads: without the
// angles' grid, and with the step across the line found from the
// eigenvector itself (the same flags, see detect/ridge.cpp).
namespace {

SEXP ridge_call(SEXP values, SEXP w_arg, SEXP sigmas_arg, SEXP edge_arg, SEXP threads_arg,
                SEXP log_arg, bool full) {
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
  SEXP scale = Rf_protect(full ? Rf_allocVector(INTSXP, n) : R_NilValue);
  SEXP normal = Rf_protect(full ? Rf_allocVector(REALSXP, n) : R_NilValue);
  SEXP centre = Rf_protect(Rf_allocVector(LGLSXP, n));
  // the flags as bytes first, in an R vector: nothing to free on an R error
  SEXP flags = Rf_protect(Rf_allocVector(RAWSXP, n));
  unsigned char* f = RAW(flags);
  int* c = LOGICAL(centre);
  double* r = REAL(response);
  int* s = full ? INTEGER(scale) : nullptr;
  double* a = full ? REAL(normal) : nullptr;
  if (n > 0) {
    const double* sg = sigmas;
    behind_barrier([=] {
      const double e0 = edge[0], e1 = edge[1];
      ridge_response(in, w, h, sg, n_sigmas, e0, e1, r, s, a, f, threads);
      for (R_xlen_t i = 0; i < n; ++i) {
        if (s) s[i] += 1;
        c[i] = f[i];
      }
    });
  }
  static const char* const names[] = {"response", "scale", "normal", "centre"};
  static const char* const line_names[] = {"response", "centre"};
  SEXP out = Rf_protect(named_list(full ? names : line_names, full ? 4 : 2));
  SET_VECTOR_ELT(out, 0, response);
  if (full) {
    SET_VECTOR_ELT(out, 1, scale);
    SET_VECTOR_ELT(out, 2, normal);
    SET_VECTOR_ELT(out, 3, centre);
  } else {
    SET_VECTOR_ELT(out, 1, centre);
  }
  Rf_unprotect(6);
  return out;
}

}  // namespace

extern "C" SEXP quarnel_ridge(SEXP values, SEXP w_arg, SEXP sigmas_arg, SEXP edge_arg,
                             SEXP threads_arg, SEXP log_arg) {
  return ridge_call(values, w_arg, sigmas_arg, edge_arg, threads_arg, log_arg, true);
}

extern "C" SEXP quarnel_ridge_lines(SEXP values, SEXP w_arg, SEXP sigmas_arg, SEXP edge_arg,
                                    SEXP threads_arg, SEXP log_arg) {
  return ridge_call(values, w_arg, sigmas_arg, edge_arg, threads_arg, log_arg, false);
}

// The straight runs through a mask, for the detector's test of joints:
//
//   .Call("quarnel_straight_runs", mask, W, n_dir, threads, min_run, PACKAGE = "quarnel")
//
// takes a logical vector on a grid of W rows (NA counts as FALSE), the
// number of directions (1 to 720), a thread count and the shortest run that
// counts (0: every run), and returns a list: the length of the longest
// straight run through each pixel and the 1-based index of its direction
// (at angle pi * (index - 1) / n_dir from the rows); 0 and 1 where no run
// through the pixel is min_run long.
extern "C" SEXP quarnel_straight_runs(SEXP mask_arg, SEXP w_arg, SEXP n_dir_arg,
                                      SEXP threads_arg, SEXP min_run_arg) {
  if (TYPEOF(mask_arg) != LGLSXP) Rf_error("'mask' must be a logical vector");
  if (TYPEOF(w_arg) != INTSXP || XLENGTH(w_arg) != 1 || INTEGER(w_arg)[0] < 1)
    Rf_error("'W' must be a single positive integer");
  if (TYPEOF(n_dir_arg) != INTSXP || XLENGTH(n_dir_arg) != 1 || INTEGER(n_dir_arg)[0] < 1 ||
      INTEGER(n_dir_arg)[0] > 720)
    Rf_error("'n_dir' must be a single integer from 1 to 720");
  if (TYPEOF(threads_arg) != INTSXP || XLENGTH(threads_arg) != 1 ||
      INTEGER(threads_arg)[0] < 1)
    Rf_error("'threads' must be a single positive integer");
  const int w = INTEGER(w_arg)[0];
  const R_xlen_t n = XLENGTH(mask_arg);
  if (n % w != 0) Rf_error("the length of 'mask' must be a multiple of 'W'");
  if (n / w > INT_MAX) Rf_error("'mask' is too long");
  const int h = static_cast<int>(n / w);
  const int n_dir = INTEGER(n_dir_arg)[0];
  const int threads = INTEGER(threads_arg)[0];
  if (TYPEOF(min_run_arg) != REALSXP || XLENGTH(min_run_arg) != 1 ||
      !(REAL(min_run_arg)[0] >= 0) || !std::isfinite(REAL(min_run_arg)[0]))
    Rf_error("'min_run' must be a single finite number of at least 0");
  const double min_run = REAL(min_run_arg)[0];

  SEXP run = Rf_protect(Rf_allocVector(REALSXP, n));
  SEXP dir = Rf_protect(Rf_allocVector(INTSXP, n));
  // the flags as bytes, in an R vector: nothing to free on an R error
  SEXP flags = Rf_protect(Rf_allocVector(RAWSXP, n));
  const int* m = LOGICAL(mask_arg);
  unsigned char* f = RAW(flags);
  for (R_xlen_t i = 0; i < n; ++i) f[i] = m[i] == 1;
  double* r = REAL(run);
  int* d = INTEGER(dir);
  if (n > 0) {
    behind_barrier([=] {
      straight_runs(f, w, h, n_dir, min_run, r, d, threads);
      for (R_xlen_t i = 0; i < n; ++i) d[i] += 1;
    });
  }
  static const char* const names[] = {"run", "dir"};
  SEXP out = Rf_protect(named_list(names, 2));
  SET_VECTOR_ELT(out, 0, run);
  SET_VECTOR_ELT(out, 1, dir);
  Rf_unprotect(4);
  return out;
}
