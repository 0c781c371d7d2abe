// A small pool of worker threads for the path searches of one cluster.
//
// Workers never call R: their interrupt pollers only look at a stop flag.
// The calling thread works as worker 0 and polls for interrupts itself, also
// while it waits for the others, so an interrupt stops every worker within
// one poll interval.  Every worker is joined before an exception (an
// interrupt, an error of any worker) leaves run_workers().
#ifndef QUARNEL_ANALYSIS_WORKERS_H
#define QUARNEL_ANALYSIS_WORKERS_H

#include <atomic>
#include <functional>

// Threads the workers may use (at least 1; 1 until the host sets another).
// The host sets the count for a call and puts the previous one back after it.
int worker_threads();
// Sets the count (below 1 counts as 1); returns the count it replaces.
int set_worker_threads(int n);

// Set when the workers of the running pool are to give up; their pollers
// then throw worker_stopped.
extern std::atomic<bool> stop_workers;
// True on a worker thread of the pool (never on the calling thread).
extern thread_local bool on_worker_thread;

struct worker_stopped {};

// Runs task(0) on the calling thread and task(1) ... task(threads - 1) on
// new threads, and returns when all have ended.  The first exception of any
// of them is rethrown on the calling thread once every thread has ended.
void run_workers(int threads, const std::function<void(int)>& task);

#endif
