#include "progress_hook.h"

#include "../analysis/progress.h"
#include "../analysis/state.h"
#include "barrier.h"
#include "entry_points.h"

namespace {

progress_scope* innermost_scope = nullptr;

// The hook armed for the next analysis call: preserved while it waits.
SEXP armed_function = nullptr;
double armed_interval = 0.5;

void disarm() {
  if (armed_function != nullptr) R_ReleaseObject(armed_function);
  armed_function = nullptr;
}

// The counters as R sees them; made and used inside r_safe().
SEXP progress_counts() {
  static const char* const names[] = {"columns_done", "columns",      "clusters_done",
                                      "clusters_found", "sources_done", "sources"};
  const auto read = [](const std::atomic<long long>& c) {
    return static_cast<double>(c.load(std::memory_order_relaxed));
  };
  SEXP counts = Rf_protect(Rf_allocVector(REALSXP, 6));
  double* v = REAL(counts);
  v[0] = read(scan_progress.columns_done);
  v[1] = W;
  v[2] = read(scan_progress.clusters_done);
  v[3] = read(scan_progress.clusters_found);
  v[4] = read(scan_progress.sources_done);
  v[5] = read(scan_progress.sources);
  SEXP labels = Rf_protect(Rf_allocVector(STRSXP, 6));
  for (int i = 0; i < 6; ++i) SET_STRING_ELT(labels, i, Rf_mkChar(names[i]));
  Rf_setAttrib(counts, R_NamesSymbol, labels);
  Rf_unprotect(2);
  return counts;
}

void call_hook(SEXP function, bool with_counts) {
  r_safe([function, with_counts] {
    SEXP arg = Rf_protect(with_counts ? progress_counts() : R_NilValue);
    SEXP call = Rf_protect(Rf_lang2(function, arg));
    Rf_eval(call, R_GlobalEnv);
    Rf_unprotect(2);
  });
}

}  // namespace

// quarnel_progress_hook(f, interval): arms f (a function) for the next
// analysis call, to be called at most every `interval` seconds; NULL
// disarms.  Returns NULL.
extern "C" SEXP quarnel_progress_hook(SEXP function, SEXP interval) {
  if (function != R_NilValue && !Rf_isFunction(function))
    Rf_error("'f' must be a function or NULL");
  const double seconds = Rf_asReal(interval);
  // the bound keeps the interval within the clock's 64-bit nanoseconds; a
  // longer one would wrap around and report at every poll
  if (!(seconds >= 0) || !(seconds <= 1e6))
    Rf_error("'interval' must be a number of seconds, at least 0 and at most 1e6");
  disarm();
  if (function != R_NilValue) {
    R_PreserveObject(function);
    armed_function = function;
    armed_interval = seconds;
  }
  return R_NilValue;
}

progress_scope::progress_scope(const progress_hook& hook)
    : hook_(hook), phase_(current_phase), outer_(innermost_scope) {
  innermost_scope = this;
}

progress_scope::~progress_scope() { innermost_scope = outer_; }

// The running phase's hook, or null when it has none.
progress_hook* running_hook() {
  progress_scope* const scope = innermost_scope;
  if (scope == nullptr || scope->phase_ != current_phase) return nullptr;
  if (scope->hook_.function == R_NilValue) return nullptr;
  return &scope->hook_;
}

progress_hook take_progress_hook() {
  progress_hook hook;
  hook.function = Rf_protect(armed_function != nullptr ? armed_function : R_NilValue);
  if (armed_function == nullptr) return hook;
  hook.interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(armed_interval));
  disarm();
  return hook;
}

void report_progress_if_due() {
  progress_hook* const running = running_hook();
  if (running == nullptr) return;
  progress_hook& hook = *running;
  const auto now = std::chrono::steady_clock::now();
  if (hook.next_report == std::chrono::steady_clock::time_point()) {
    hook.next_report = now + hook.interval;
    if (hook.interval.count() > 0) return;
  }
  if (now < hook.next_report) return;
  hook.next_report = now + hook.interval;
  hook.reported = true;
  call_hook(hook.function, true);
}

void close_progress_display() {
  if (!on_phase_thread()) return;
  progress_hook* const running = running_hook();
  if (running == nullptr || !running->reported) return;
  progress_hook& hook = *running;
  hook.reported = false;
  call_hook(hook.function, false);
}
