// The progress hook of one analysis call: an R function that the main
// thread's poller calls with the analysis's counters (analysis/progress.h),
// at most once per interval, through r_safe().  R code arms it with the
// internal routine quarnel_progress_hook() for the next analysis call only;
// that call takes it, so a hook never outlives the call it was meant for.
//
// The function is called as f(counts), counts a named double vector
// (columns_done, columns, clusters_done, clusters_found, sources_done,
// sources), and as f(NULL) before the analysis prints its console line, so
// that a display can clear itself first.
#ifndef QUARNEL_HOST_PROGRESS_HOOK_H
#define QUARNEL_HOST_PROGRESS_HOOK_H

#include <chrono>

#include "r_api.h"

struct progress_hook {
  SEXP function = R_NilValue;
  std::chrono::steady_clock::duration interval{};
  std::chrono::steady_clock::time_point next_report{};  // unset until the first poll
  bool reported = false;                                // f(counts) has been called
};

// Makes hook the progress hook of the running phase while the scope lives:
// made first thing inside a phase's body.  A phase nested in it (R code the
// hook runs may enter another) reports to no hook, as the scope belongs to
// the phase it was made in; the outer scope is restored on leaving.
class progress_scope {
 public:
  explicit progress_scope(const progress_hook& hook);
  ~progress_scope();
  progress_scope(const progress_scope&) = delete;
  progress_scope& operator=(const progress_scope&) = delete;

 private:
  friend progress_hook* running_hook();
  progress_hook hook_;
  const void* phase_;
  progress_scope* outer_;
};

// Takes the armed hook and disarms it; a hook whose function is R_NilValue
// when none was armed.  Leaves one protection on R's stack either way.
progress_hook take_progress_hook();

// For the poller, on the phase's own thread: calls the running phase's hook
// once its interval has passed since the last call (the first interval
// counts from the first poll).
void report_progress_if_due();

// Calls f(NULL) if the running phase's hook has reported.
void close_progress_display();

#endif
