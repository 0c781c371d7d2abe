#include "positions.h"

#include <climits>

#include "arguments.h"

std::vector<punkt> positions(const int* xy, R_xlen_t count) {
  std::vector<punkt> points(static_cast<std::size_t>(count / 2));
  for (std::size_t k = 0; k < points.size(); ++k) {
    const int x = xy[2 * k];
    const int y = xy[2 * k + 1];
    // Also refuses NA, which is the smallest int.
    if (x < 1 || y < 1) throw analysis_error("positions must be at least 1");
    points[k] = punkt{x - 1, y - 1};
  }
  // Refused before a distance transform sizes its box from them.
  if (!spans_within_count(xy, static_cast<int>(points.size())))
    throw analysis_error("the pixels span more rows or columns than they number: no connected cluster");
  return points;
}

void check_positions(SEXP list, const char* name, R_xlen_t n) {
  if (list_argument(list, name) != n) Rf_error("'%s' must have one element per crack", name);
  for (R_xlen_t k = 0; k < n; ++k) {
    const SEXP v = VECTOR_ELT(list, k);
    if (TYPEOF(v) != INTSXP || XLENGTH(v) % 2 != 0 || XLENGTH(v) / 2 > INT_MAX)
      Rf_error("element %lld of '%s' must be an integer vector of x, y pairs",
               static_cast<long long>(k) + 1, name);
  }
}
