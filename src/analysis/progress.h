// How far the analysis has come, for a progress display.  The scan and the
// search loops bump these counters as they go, on whatever thread runs
// them; the host's poller reads them on the main thread.  Relaxed atomics:
// no reading needs to agree with another or with the analysis's other
// state, a moment's lag is harmless, and a bump costs one uncontended
// atomic add per source or column, nothing in the inner loops.
#ifndef QUARNEL_ANALYSIS_PROGRESS_H
#define QUARNEL_ANALYSIS_PROGRESS_H

#include <atomic>

struct analysis_progress {
  std::atomic<long long> columns_done{0};    // grid columns the scan has passed
  std::atomic<long long> clusters_done{0};   // reported clusters whose crack is found
  std::atomic<long long> clusters_found{0};  // reported clusters so far, the current one too
  std::atomic<long long> sources_done{0};    // the current cluster's sources searched or ruled out
  std::atomic<long long> sources{0};         // the current cluster's sources: its pixels
};
static_assert(std::atomic<long long>::is_always_lock_free, "progress counters must not lock");

inline analysis_progress scan_progress;

namespace progress_detail {
inline void bump(std::atomic<long long>& c) { c.fetch_add(1, std::memory_order_relaxed); }
inline void set(std::atomic<long long>& c, long long v) { c.store(v, std::memory_order_relaxed); }
}  // namespace progress_detail

inline void progress_reset() {
  using progress_detail::set;
  set(scan_progress.columns_done, 0);
  set(scan_progress.clusters_done, 0);
  set(scan_progress.clusters_found, 0);
  set(scan_progress.sources_done, 0);
  set(scan_progress.sources, 0);
}
inline void progress_column_done() { progress_detail::bump(scan_progress.columns_done); }
inline void progress_cluster_started(long long sources) {
  progress_detail::set(scan_progress.sources_done, 0);
  progress_detail::set(scan_progress.sources, sources);
  progress_detail::bump(scan_progress.clusters_found);
}
inline void progress_source_done() { progress_detail::bump(scan_progress.sources_done); }
inline void progress_cluster_done() { progress_detail::bump(scan_progress.clusters_done); }
// Clusters searched side by side: none is the current one while they run,
// and each counts as found and done when it is handed over.
inline void progress_no_current_cluster() { progress_detail::set(scan_progress.sources, 0); }
inline void progress_cluster_searched_aside() {
  progress_detail::bump(scan_progress.clusters_found);
  progress_detail::bump(scan_progress.clusters_done);
}

#endif
