// The pool of worker threads for the path searches and the filters.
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

// True while a run is under way on this thread, as a worker or as its
// calling thread: a run asked for here takes its parts in turn on this
// thread, so a caller that is itself one part of a run asks for one thread.
bool in_parallel_run();

// Runs task(0) on the calling thread and task(1) ... task(threads - 1) on
// the process's worker threads (started when first needed, then kept,
// waiting off the cores), and returns when all have ended.  The first exception of any
// of them is rethrown on the calling thread once every thread has ended.
void run_workers(int threads, const std::function<void(int)>& task);

// Ends and joins the pool's workers (none runs then); the next run starts
// new ones.  Called when R unloads the library.
void stop_worker_pool();

#endif
