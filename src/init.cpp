// Library initialisation: every .Call routine is registered with its number
// of arguments, so a call with the wrong count gets R's own error instead of
// reading arguments that were never passed.  Dynamic lookup stays on, so the
// routines are found by their plain names as well (getNativeSymbolInfo(),
// .Call("quarnel", ...) from outside the package).
//
// A new routine: declare it in host/entry_points.h and add one line below.
#include <R_ext/Rdynload.h>

#include "analysis/workers.h"
#include "host/entry_points.h"

namespace {

template <class... Args>
constexpr int argument_count(SEXP (*)(Args...)) {
  return static_cast<int>(sizeof...(Args));
}

// R keeps every routine as a DL_FUNC and calls it with the registered
// count; the cast goes through void (*)(), the type that stands for any.
template <class... Args>
DL_FUNC routine_address(SEXP (*f)(Args...)) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

#define QUARNEL_ROUTINE(name) \
  { #name, routine_address(&name), argument_count(&name) }

static const R_CallMethodDef call_routines[] = {
    QUARNEL_ROUTINE(quarnel),
    QUARNEL_ROUTINE(quarnel_set_threads),
    QUARNEL_ROUTINE(rbmp),
    QUARNEL_ROUTINE(quarnel_widths),
    QUARNEL_ROUTINE(quarnel_measure_widths),
    QUARNEL_ROUTINE(quarnel_network),
    QUARNEL_ROUTINE(quarnel_skeleton),
    QUARNEL_ROUTINE(quarnel_centre_paths),
    QUARNEL_ROUTINE(quarnel_file_kind),
    QUARNEL_ROUTINE(quarnel_bmp_image),
    QUARNEL_ROUTINE(quarnel_packed_grey),
    QUARNEL_ROUTINE(quarnel_census),
    QUARNEL_ROUTINE(quarnel_progress_hook),
    QUARNEL_ROUTINE(quarnel_gewicht),
    QUARNEL_ROUTINE(quarnel_poll_probe),
    QUARNEL_ROUTINE(quarnel_search_count),
    QUARNEL_ROUTINE(quarnel_search_pruning),
    QUARNEL_ROUTINE(quarnel_search_work_bound),
    QUARNEL_ROUTINE(quarnel_search_work_peak),
    QUARNEL_ROUTINE(quarnel_search_pops),
    QUARNEL_ROUTINE(quarnel_time_searches),
    QUARNEL_ROUTINE(quarnel_literal_stage),
    QUARNEL_ROUTINE(quarnel_components),
    QUARNEL_ROUTINE(quarnel_closing),
    QUARNEL_ROUTINE(quarnel_ridge),
    QUARNEL_ROUTINE(quarnel_ridge_lines),
    QUARNEL_ROUTINE(quarnel_straight_runs),
    QUARNEL_ROUTINE(quarnel_ridge_clusters),
    QUARNEL_ROUTINE(quarnel_ridge_evidence),
    QUARNEL_ROUTINE(quarnel_features),
    QUARNEL_ROUTINE(quarnel_forest_predict),
    QUARNEL_ROUTINE(quarnel_bridge_path),
    {nullptr, nullptr, 0}};

extern "C" void R_init_quarnel(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, TRUE);
}

// The worker threads wait on code of this library: they are joined before
// R unloads it.
extern "C" void R_unload_quarnel(DllInfo*) { stop_worker_pool(); }
