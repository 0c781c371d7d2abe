// The one place where C++ exceptions and R's long jumps meet.
//
// Native work runs inside run_native(), which catches every C++ exception
// and reports it as data; the entry point then raises the R error, or lets
// R's pending jump continue, from a frame that holds no C++ object, after
// every destructor has run.  Inside the native phase, R is called only
// through r_safe(), which turns a jump out of R into a C++ exception so that
// the stack unwinds normally.
#ifndef QUARNEL_HOST_BARRIER_H
#define QUARNEL_HOST_BARRIER_H

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include "r_api.h"

// Thrown when R wanted to jump (an error, an interrupt, a time limit) during
// an r_safe() call; the jump is resumed by finish_native().
struct r_jump_pending {};

struct native_outcome {
  enum { ok, error, jump } kind = ok;
  char message[512] = "";
};

// The continuation token of the current entry-point call, set while its
// native phase runs.
extern SEXP current_unwind_token;

// Runs body() and reports how it ended; never throws.
template <class F>
native_outcome run_native(F&& body) noexcept {
  native_outcome out;
  try {
    body();
  } catch (const r_jump_pending&) {
    out.kind = native_outcome::jump;
  } catch (const std::bad_alloc&) {
    out.kind = native_outcome::error;
    std::snprintf(out.message, sizeof out.message, "not enough memory for the analysis");
  } catch (const std::exception& e) {
    out.kind = native_outcome::error;
    std::snprintf(out.message, sizeof out.message, "%s", e.what());
  } catch (...) {
    out.kind = native_outcome::error;
    std::snprintf(out.message, sizeof out.message, "unexpected native failure");
  }
  return out;
}

// Raises what the native phase left: an R error or the jump R wanted.
// Returns only when the phase ended normally.  Call it from a frame that
// holds no object with a destructor.
void finish_native(const native_outcome& out, SEXP token);

namespace barrier_detail {
[[noreturn]] void resume_in_cpp(void* jump_buffer, Rboolean jump);
}

// Calls f(), which calls R, so that an R jump out of it becomes an
// r_jump_pending exception.  Only for use inside a native phase, whose token
// lets the jump be resumed later.
template <class F>
void r_safe(F f) {
  if (current_unwind_token == nullptr) throw std::logic_error("R called outside a native phase");
  std::jmp_buf jump_buffer;
  if (setjmp(jump_buffer)) throw r_jump_pending();
  R_UnwindProtect(
      [](void* data) -> SEXP {
        (*static_cast<F*>(data))();
        return R_NilValue;
      },
      &f,
      [](void* buffer, Rboolean jump) {
        if (jump) barrier_detail::resume_in_cpp(buffer, jump);
      },
      &jump_buffer, current_unwind_token);
}

#endif
