// The internal entry point of the trained detector's prediction:
//
//   .Call("quarnel_forest_predict", x, var, value, left, right, leaf, roots,
//         threads, PACKAGE = "quarnel")
//
// x: a double matrix of feature rows; the forest in flat vectors (see
// analysis/forest.h; var, left, right and roots 0-based integers).  Returns
// the forest's mean probability for each row.  The forest is checked
// whole before any walk: every index in range, children after their parent.
#include "../analysis/forest.h"
#include "arguments.h"
#include "barrier.h"
#include "entry_points.h"

extern "C" SEXP quarnel_forest_predict(SEXP x, SEXP var, SEXP value, SEXP left, SEXP right,
                                       SEXP leaf, SEXP roots, SEXP threads_arg) {
  if (TYPEOF(x) != REALSXP || !Rf_isMatrix(x)) Rf_error("'x' must be a double matrix");
  const long n = Rf_nrows(x);
  const int features = Rf_ncols(x);
  if (TYPEOF(var) != INTSXP || TYPEOF(left) != INTSXP || TYPEOF(right) != INTSXP ||
      TYPEOF(roots) != INTSXP || TYPEOF(value) != REALSXP || TYPEOF(leaf) != REALSXP)
    Rf_error("the forest must be integer 'var', 'left', 'right', 'roots' and double "
             "'value', 'leaf' vectors");
  const R_xlen_t nodes = XLENGTH(var);
  if (XLENGTH(value) != nodes || XLENGTH(left) != nodes || XLENGTH(right) != nodes ||
      XLENGTH(leaf) != nodes || nodes > 2147483647)
    Rf_error("the forest's node vectors must have one length");
  const int trees = static_cast<int>(XLENGTH(roots));
  if (trees < 1) Rf_error("the forest must have at least one tree");
  const int threads = count_argument(threads_arg, "threads");
  const int* v = INTEGER(var);
  const int* l = INTEGER(left);
  const int* r = INTEGER(right);
  const int* root = INTEGER(roots);
  for (int t = 0; t < trees; ++t)
    if (root[t] < 0 || root[t] >= nodes) Rf_error("the forest has a root out of range");
  for (R_xlen_t i = 0; i < nodes; ++i) {
    if (l[i] < 0) continue;
    if (l[i] <= i || r[i] <= i || l[i] >= nodes || r[i] >= nodes || v[i] < 0 ||
        v[i] >= features)
      Rf_error("the forest has a node out of range");
  }

  SEXP result = Rf_protect(Rf_allocVector(REALSXP, n));
  const flat_forest forest{v, REAL(value), l, r, REAL(leaf), root, trees};
  const double* rows = REAL(x);
  double* out = REAL(result);
  const long count = static_cast<long>(nodes);
  behind_barrier([=] { forest_predict(forest, rows, n, features, count, out, threads); });
  Rf_unprotect(1);
  return result;
}
