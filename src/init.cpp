// Library initialisation.  The entry points are found by name, so no
// registration table is given; dynamic lookup stays on.
#include <R_ext/Rdynload.h>

extern "C" void R_init_quarnel(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, nullptr, nullptr, nullptr);
  R_useDynamicSymbols(dll, TRUE);
}
