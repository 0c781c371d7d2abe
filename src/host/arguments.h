// The checks of R arguments that the entry points share.  Each returns the
// value in the form the native side uses, or raises an R error that names
// the argument and says what it must be.  They run before the native phase,
// while nothing native is held, so R may jump out of them.
#ifndef QUARNEL_HOST_ARGUMENTS_H
#define QUARNEL_HOST_ARGUMENTS_H

#include "r_api.h"

// A double vector of at most 2^31 - 1 elements (the analysis addresses its
// pixels with 32-bit integers); its element count in `n`.
const double* image_argument(SEXP image, int& n, const char* name = "image");

// A double vector of any length; its element count in `n`.
const double* doubles_argument(SEXP x, const char* name, R_xlen_t& n);

// A logical or integer vector, read as int either way (NA is INT_MIN in
// both); its element count in `n`.
const int* mask_argument(SEXP x, const char* name, R_xlen_t& n);

// A count of at least 1, its first value converted as Rf_asInteger() does
// (as the analysis converts 'W'); refused in the R layer's words.
int count_argument(SEXP x, const char* name);

// The grid's first extent 'W'.
int extent_argument(SEXP w);

// An odd count (the side of a square centred on a pixel).
int odd_argument(SEXP x, const char* name);

// The number of columns of a grid of `n` values in columns of `w`: `n` must
// be a multiple of `w` and the columns fit an int.
int columns_of(R_xlen_t n, int w, const char* name);

// A list; its length.
R_xlen_t list_argument(SEXP x, const char* name);

// A single number, NA and NaN included: a numeric vector of length 1, or a
// logical NA.
double number_argument(SEXP x, const char* name);

// TRUE or FALSE.
bool flag_argument(SEXP x, const char* name);

// An integer vector of x, y pairs, with at least `min_pairs` pairs; the
// number of pairs in `pairs`.
const int* pairs_argument(SEXP x, const char* name, int min_pairs, int& pairs);

// Whether k pixels given as x, y pairs fit a box of k x k: an 8-connected
// cluster always does, and work sized by the box (the widths' distance
// transform) then stays in proportion to the cluster.
bool spans_within_count(const int* xy, int k);

// An integer vector of 1-based indices into n things, each in 1..n.
const int* indices_argument(SEXP x, const char* name, int n, int& count);

#endif
