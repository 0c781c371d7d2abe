// Internal entry points that let the tests look at single native functions
// whose results the analysis list does not show, and at the barrier.  Not part of the R API.
#include <exception>
#include <string>
#include <thread>

#include "../analysis/crack_test.h"
#include "../analysis/hooks.h"
#include "barrier.h"
#include "arguments.h"
#include "entry_points.h"
#include "progress_hook.h"
#include "r_api.h"

// The bits of one step weight: gewicht(a, b, f) with the given alpha and
// beta, returned as the float widened to double.  Sets the analysis's alpha
// and beta, which every analysis call sets anew anyway.
extern "C" SEXP quarnel_gewicht(SEXP a, SEXP b, SEXP f, SEXP alpha_arg, SEXP beta_arg) {
  const double a_value = number_argument(a, "a");
  const double b_value = number_argument(b, "b");
  const double f_value = number_argument(f, "f");
  alpha = static_cast<float>(number_argument(alpha_arg, "alpha"));
  beta = static_cast<float>(number_argument(beta_arg, "beta"));
  const float w = gewicht(static_cast<float>(a_value), static_cast<float>(b_value),
                          static_cast<float>(f_value));
  return Rf_ScalarReal(static_cast<double>(w));
}

// Opens a native phase whose progress hook f is due at every poll, and
// polls once: on the phase's own thread ("main"), on a thread of its own
// ("worker"), or has such a thread write a console line ("print").  A
// worker's failure is handed back to the phase's thread, as a worker of the
// analysis would hand it.  For the tests: no worker may reach R.
extern "C" SEXP quarnel_poll_probe(SEXP f, SEXP where) {
  if (!Rf_isFunction(f)) Rf_error("'f' must be a function");
  if (TYPEOF(where) != STRSXP || XLENGTH(where) != 1 || STRING_ELT(where, 0) == NA_STRING)
    Rf_error("'where' must be \"main\", \"worker\" or \"print\"");
  const std::string mode = R_CHAR(STRING_ELT(where, 0));
  if (mode != "main" && mode != "worker" && mode != "print")
    Rf_error("'where' must be \"main\", \"worker\" or \"print\"");
  progress_hook hook;
  hook.function = f;
  behind_barrier([&mode, &hook] {
    const progress_scope reporting(hook);
    if (mode == "main") {
      poll_interrupt();
      return;
    }
    std::exception_ptr failure;
    std::thread worker([&mode, &failure] {
      try {
        if (mode == "worker")
          poll_interrupt();
        else
          console_line("a line from a worker\n");
      } catch (...) {
        failure = std::current_exception();
      }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
  });
  return R_NilValue;
}
