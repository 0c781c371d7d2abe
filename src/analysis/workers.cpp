#include "workers.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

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

// The threads of one run; joined by the destructor whatever happens.
class pool {
 public:
  explicit pool(int threads) : left_(threads - 1) { threads_.reserve(threads - 1); }
  ~pool() { join_all(); }

  // Stops the workers still running and joins every one.
  void join_all() {
    if (!threads_.empty()) stop_workers.store(true, std::memory_order_relaxed);
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
    stop_workers.store(false, std::memory_order_relaxed);
  }

  void start(int worker, const std::function<void(int)>& task) {
    threads_.emplace_back([this, worker, &task] {
      on_worker_thread = true;
      try {
        task(worker);
      } catch (const worker_stopped&) {
      } catch (...) {
        keep(std::current_exception());
      }
      left_.fetch_sub(1, std::memory_order_release);
    });
  }

  // The calling thread, its own share done, polls for interrupts while the
  // others run.
  void wait() {
    while (left_.load(std::memory_order_acquire) > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      poll_interrupt();
    }
  }

  void keep(std::exception_ptr e) {
    // the first error wins; the others are stopped
    bool expected = false;
    if (failed_.compare_exchange_strong(expected, true)) error_ = e;
    stop_workers.store(true, std::memory_order_relaxed);
  }

  void rethrow() {
    if (failed_.load(std::memory_order_acquire)) std::rethrow_exception(error_);
  }

 private:
  std::vector<std::thread> threads_;
  std::atomic<int> left_;
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
};

}  // namespace

void run_workers(int threads, const std::function<void(int)>& task) {
  if (threads <= 1) {
    task(0);
    return;
  }
  pool workers(threads);
  for (int w = 1; w < threads; ++w) workers.start(w, task);
  try {
    task(0);
    workers.wait();
  } catch (...) {
    workers.keep(std::current_exception());
  }
  // every worker has ended, or is stopped now, before any error leaves
  workers.join_all();
  workers.rethrow();
}
