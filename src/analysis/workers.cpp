#include "workers.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#define QUARNEL_HAS_FORK 1
#endif

#include "hooks.h"

namespace {
int thread_count = 1;
}  // namespace

int worker_threads() { return thread_count; }

int set_worker_threads(int n) {
  const int previous = thread_count;
  thread_count = n < 1 ? 1 : n;
  return previous;
}

std::atomic<bool> stop_workers(false);
thread_local bool on_worker_thread = false;

void poll_due() {
  if (stop_workers.load(std::memory_order_relaxed)) throw worker_stopped();
  if (!on_worker_thread) poll_interrupt();
}

namespace {

// The process's worker threads, started when a run first needs them and
// kept for the next runs: a call that searches thousands of small clusters
// starts no thread per cluster.  Idle workers wait on their own condition
// variable, off the cores; a run wakes only the workers it uses.
class pool {
 public:
  pool() = default;
  pool(const pool&) = delete;
  pool& operator=(const pool&) = delete;
  ~pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      if (running_ > 0) stop_workers.store(true, std::memory_order_relaxed);
      for (auto& w : workers_) w->cv.notify_one();
    }
    for (auto& w : workers_)
      if (w->thread.joinable()) w->thread.join();
  }

  // Runs task(1) ... task(threads - 1) on the workers and task(0) here;
  // returns once every one has ended, rethrowing the first exception.
  void run(int threads, const std::function<void(int)>& task) {
    grow(threads - 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = &task;
      running_ = threads - 1;
      failed_ = false;
      error_ = nullptr;
      for (int w = 0; w < threads - 1; ++w) {
        workers_[w]->go = true;
        workers_[w]->cv.notify_one();
      }
    }
    try {
      task(0);
    } catch (...) {
      keep(std::current_exception());
    }
    wait();
    stop_workers.store(false, std::memory_order_relaxed);
    task_ = nullptr;
    if (failed_) {
      std::exception_ptr e = error_;
      error_ = nullptr;
      std::rethrow_exception(e);
    }
  }

 private:
  struct worker {
    std::thread thread;
    std::condition_variable cv;
    bool go = false;
  };

  // Starts workers until there are n.  A thread that cannot be started
  // leaves the pool as it was; the error goes to the caller.
  void grow(int n) {
    if (static_cast<int>(workers_.size()) >= n) return;
    signals_blocked blocked;
    while (static_cast<int>(workers_.size()) < n) {
      auto w = std::make_unique<worker>();
      const int index = static_cast<int>(workers_.size()) + 1;
      worker* self = w.get();
      w->thread = std::thread([this, self, index] { serve(*self, index); });
      workers_.push_back(std::move(w));
    }
  }

  // Every signal blocked on the calling thread while it lives, so that the
  // workers it starts inherit the mask: a signal for the process (an
  // interrupt, SIGINT) then always reaches R's own thread, whose handler
  // may jump, never an idle worker.
  struct signals_blocked {
#ifdef QUARNEL_HAS_FORK
    signals_blocked() {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &old);
    }
    ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    sigset_t old;
#endif
  };

  void serve(worker& self, int index) {
    on_worker_thread = true;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      self.cv.wait(lock, [&] { return self.go || closing_; });
      if (closing_) return;
      self.go = false;
      const std::function<void(int)>* task = task_;
      lock.unlock();
      try {
        (*task)(index);
      } catch (const worker_stopped&) {
      } catch (...) {
        keep(std::current_exception());
      }
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  // The first error wins; the other workers are stopped.
  void keep(std::exception_ptr e) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failed_) {
        failed_ = true;
        error_ = e;
      }
    }
    stop_workers.store(true, std::memory_order_relaxed);
  }

  // The calling thread, its own share done, polls for interrupts while the
  // workers run, and is woken as soon as the last one ends.  Once a run has
  // failed it polls no more: an interrupt or an R error caught by a poll
  // is pending until the run has left, and R must not be called before.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_ > 0) {
      if (done_.wait_for(lock, std::chrono::milliseconds(5), [&] { return running_ == 0; })) break;
      if (failed_) continue;
      lock.unlock();
      try {
        poll_interrupt();
      } catch (...) {
        keep(std::current_exception());
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::unique_ptr<worker>> workers_;
  const std::function<void(int)>* task_ = nullptr;
  int running_ = 0;
  bool closing_ = false;
  bool failed_ = false;
  std::exception_ptr error_;
};

// The pool of this process.  A child made by fork() (parallel's mclapply)
// inherits the pool's memory but none of its threads: it leaves the
// parent's pool alone, never joined or freed, and starts its own.  R's
// unload hook joins the workers (stop_worker_pool), before the library's
// code goes; the holder's destructor does so at exit.
struct pool_holder {
  ~pool_holder() {
    if (owned()) delete the_pool;
  }
  bool owned() const {
#ifdef QUARNEL_HAS_FORK
    return the_pool != nullptr && owner == getpid();
#else
    return the_pool != nullptr;
#endif
  }
  pool& get() {
    if (!owned()) {
      the_pool = new pool();
#ifdef QUARNEL_HAS_FORK
      owner = getpid();
#endif
    }
    return *the_pool;
  }
  pool* the_pool = nullptr;
#ifdef QUARNEL_HAS_FORK
  pid_t owner = 0;
#endif
};

pool_holder holder;
bool pool_busy = false;

}  // namespace

void stop_worker_pool() {
  if (pool_busy) return;
  if (holder.owned()) delete holder.the_pool;
  holder.the_pool = nullptr;
}

bool in_parallel_run() { return on_worker_thread || pool_busy; }

void run_workers(int threads, const std::function<void(int)>& task) {
  // A run inside a run (a worker's task, or the calling thread's share,
  // that asks for threads itself) takes every part in turn on its own thread.
  if (threads > 1 && (on_worker_thread || pool_busy)) {
    for (int t = 0; t < threads; ++t) task(t);
    return;
  }
  if (threads <= 1) {
    task(0);
    return;
  }
  pool_busy = true;
  try {
    holder.get().run(threads, task);
  } catch (...) {
    pool_busy = false;
    throw;
  }
  pool_busy = false;
}
