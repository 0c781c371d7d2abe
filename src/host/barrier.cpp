#include "barrier.h"

native_phase* current_phase = nullptr;

namespace barrier_detail {

void resume_in_cpp(void* jump_buffer, Rboolean) {
  std::longjmp(*static_cast<std::jmp_buf*>(jump_buffer), 1);
}

// The only place that makes a continuation token.
SEXP protected_token() { return Rf_protect(R_MakeUnwindCont()); }

void finish(const native_outcome& out, SEXP token) {
  // Either way out of here resets R's protection stack to the target's.
  if (out.kind == native_outcome::jump) R_ContinueUnwind(token);
  if (out.kind == native_outcome::error) Rf_error("%s", out.message);
  Rf_unprotect(1);  // the token
}

}  // namespace barrier_detail
