// The one place where C++ exceptions and R's long jumps meet.
//
// Every entry point runs its native work through behind_barrier(), which
// makes the continuation token, opens a native phase, runs the work inside
// run_native() (which catches every C++ exception and reports it as data)
// and then raises the R error, or lets R's pending jump continue, from a
// frame that holds no C++ object, after every destructor has run.  Inside
// the phase, R is called only through r_safe(), which turns a jump out of R
// into a C++ exception so that the stack unwinds normally.
#ifndef QUARNEL_HOST_BARRIER_H
#define QUARNEL_HOST_BARRIER_H

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <thread>

#include "r_api.h"

// Thrown when R wanted to jump (an error, an interrupt, a time limit) during
// an r_safe() call; the jump is resumed when the phase has been left.
struct r_jump_pending {};

struct native_outcome {
  enum { ok, error, jump } kind = ok;
  char message[512] = "";
};

// One native phase: what R may be called with while it runs.  Phases nest
// (R code run through r_safe() may call an entry point again); each one
// restores the phase around it when it ends, so the outer phase keeps its
// token and its thread.  Plain data only: the frames around a phase are left
// by long jumps.
struct native_phase {
  SEXP token;             // resumes the jump that R wanted
  std::thread::id owner;  // the only thread that may call R
};

// The innermost running phase, or null outside every phase.
extern native_phase* current_phase;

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

namespace barrier_detail {
// Raises what the phase left (the R error, or the jump R wanted), or, when
// it ended normally, releases the token and returns.
void finish(const native_outcome& out, SEXP token);
[[noreturn]] void resume_in_cpp(void* jump_buffer, Rboolean jump);
SEXP protected_token();
}  // namespace barrier_detail

// The close of every entry point: runs body() as a native phase on this
// thread.  Returns when it ended normally; otherwise raises its R error or
// resumes R's jump.  The caller's frame must hold no object with a
// destructor (R's conversions and checks belong before this call, the
// result list after it); the protection stack is as it was on return.
template <class F>
void behind_barrier(F&& body) {
  native_phase phase{barrier_detail::protected_token(), std::this_thread::get_id()};
  native_phase* const outer = current_phase;
  current_phase = &phase;
  const native_outcome outcome = run_native(body);
  current_phase = outer;
  barrier_detail::finish(outcome, phase.token);
}

// Calls f(), which calls R, so that an R jump out of it becomes an
// r_jump_pending exception.  Only for the thread of the running phase, whose
// token lets the jump be resumed later; anywhere else it throws.
template <class F>
void r_safe(F f) {
  if (current_phase == nullptr) throw std::logic_error("R called outside a native phase");
  if (current_phase->owner != std::this_thread::get_id())
    throw std::logic_error("R called from a worker thread");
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
      &jump_buffer, current_phase->token);
}

// Whether the calling thread is the one that may call R in the running phase.
inline bool on_phase_thread() {
  return current_phase != nullptr && current_phase->owner == std::this_thread::get_id();
}

#endif
