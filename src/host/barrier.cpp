#include "barrier.h"

#include "../analysis/hooks.h"

SEXP current_unwind_token = nullptr;

namespace barrier_detail {
void resume_in_cpp(void* jump_buffer, Rboolean) {
  std::longjmp(*static_cast<std::jmp_buf*>(jump_buffer), 1);
}
}  // namespace barrier_detail

void finish_native(const native_outcome& out, SEXP token) {
  if (out.kind == native_outcome::jump) R_ContinueUnwind(token);
  if (out.kind == native_outcome::error) Rf_error("%s", out.message);
}

// The analysis's hook: lets R notice a user interrupt or a time limit.
void poll_interrupt() {
  if (current_unwind_token != nullptr) r_safe([] { R_CheckUserInterrupt(); });
}

// Output goes through r_safe() as well: R may raise an error while writing to
// a sink, and the analysis still holds the grid when it prints.
void console_line(const char* text) {
  if (current_unwind_token != nullptr)
    r_safe([text] { Rprintf("%s", text); });
  else
    Rprintf("%s", text);
}
