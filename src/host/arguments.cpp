#include "arguments.h"

#include <algorithm>
#include <climits>

const double* image_argument(SEXP image, int& n, const char* name) {
  if (TYPEOF(image) != REALSXP)
    Rf_error("'%s' must be a double vector, not of type '%s'", name, Rf_type2char(TYPEOF(image)));
  if (XLENGTH(image) > INT_MAX)
    Rf_error("'%s' has more than 2^31 - 1 elements, more than the analysis can address", name);
  n = static_cast<int>(XLENGTH(image));
  return REAL(image);
}

const double* doubles_argument(SEXP x, const char* name, R_xlen_t& n) {
  if (TYPEOF(x) != REALSXP)
    Rf_error("'%s' must be a double vector, not of type '%s'", name, Rf_type2char(TYPEOF(x)));
  n = XLENGTH(x);
  return REAL(x);
}

const int* mask_argument(SEXP x, const char* name, R_xlen_t& n) {
  if (TYPEOF(x) != LGLSXP && TYPEOF(x) != INTSXP)
    Rf_error("'%s' must be a logical or integer vector", name);
  n = XLENGTH(x);
  return TYPEOF(x) == LGLSXP ? LOGICAL(x) : INTEGER(x);
}

int count_argument(SEXP x, const char* name) {
  const int value = Rf_asInteger(x);
  if (value == NA_INTEGER || value < 1)
    Rf_error("'%s' must be a single whole number of at least 1", name);
  return value;
}

int extent_argument(SEXP w) { return count_argument(w, "W"); }

int odd_argument(SEXP x, const char* name) {
  const int value = Rf_asInteger(x);
  if (value == NA_INTEGER || value < 1 || value % 2 == 0)
    Rf_error("'%s' must be a single odd whole number of at least 1", name);
  return value;
}

int columns_of(R_xlen_t n, int w, const char* name) {
  if (n % w != 0) Rf_error("the length of '%s' must be a multiple of 'W'", name);
  if (n / w > INT_MAX) Rf_error("'%s' has more than 2^31 - 1 columns", name);
  return static_cast<int>(n / w);
}

R_xlen_t list_argument(SEXP x, const char* name) {
  if (TYPEOF(x) != VECSXP) Rf_error("'%s' must be a list", name);
  return XLENGTH(x);
}

double number_argument(SEXP x, const char* name) {
  const bool numeric = (TYPEOF(x) == REALSXP || TYPEOF(x) == INTSXP) && XLENGTH(x) == 1;
  const bool na = TYPEOF(x) == LGLSXP && XLENGTH(x) == 1 && LOGICAL(x)[0] == NA_LOGICAL;
  if (!numeric && !na) Rf_error("'%s' must be a single number", name);
  return Rf_asReal(x);
}

bool flag_argument(SEXP x, const char* name) {
  if (TYPEOF(x) != LGLSXP || XLENGTH(x) != 1 || LOGICAL(x)[0] == NA_LOGICAL)
    Rf_error("'%s' must be TRUE or FALSE", name);
  return LOGICAL(x)[0] != 0;
}

const int* pairs_argument(SEXP x, const char* name, int min_pairs, int& pairs) {
  if (TYPEOF(x) != INTSXP || XLENGTH(x) % 2 != 0 || XLENGTH(x) / 2 < min_pairs ||
      XLENGTH(x) / 2 > INT_MAX)
    Rf_error(min_pairs > 0 ? "'%s' must be a non-empty integer vector of x, y pairs"
                           : "'%s' must be an integer vector of x, y pairs",
             name);
  pairs = static_cast<int>(XLENGTH(x) / 2);
  return INTEGER(x);
}

const int* indices_argument(SEXP x, const char* name, int n, int& count) {
  if (TYPEOF(x) != INTSXP || XLENGTH(x) > INT_MAX)
    Rf_error("'%s' must be an integer vector", name);
  count = static_cast<int>(XLENGTH(x));
  const int* values = INTEGER(x);
  for (int i = 0; i < count; ++i)  // NA is the smallest int, so it is refused too
    if (values[i] < 1 || values[i] > n) Rf_error("'%s' must index 1 to %d", name, n);
  return values;
}

bool spans_within_count(const int* xy, int k) {
  if (k == 0) return true;
  long long x_min = xy[0], x_max = xy[0], y_min = xy[1], y_max = xy[1];
  for (int i = 1; i < k; ++i) {
    x_min = std::min<long long>(x_min, xy[2 * i]);
    x_max = std::max<long long>(x_max, xy[2 * i]);
    y_min = std::min<long long>(y_min, xy[2 * i + 1]);
    y_max = std::max<long long>(y_max, xy[2 * i + 1]);
  }
  return x_max - x_min < k && y_max - y_min < k;
}
