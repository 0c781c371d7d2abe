// R's C API, included the same way everywhere: without R's short macro names
// (which would collide with state such as `beta` or `length`) and without
// Rmath.
#ifndef QUARNEL_HOST_R_API_H
#define QUARNEL_HOST_R_API_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#endif
