#include "fetch/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace fetch {
namespace {

class WorkerThreads {
 public:
  bool run(std::function<void()> job) {
    std::unique_lock<std::mutex> guard(lock_);
    jobs_.push_back(std::move(job));
    queued_.store(jobs_.size());
    if (jobs_.size() <= idle_) {
      guard.unlock();  // the woken thread must not find the lock still held
      jobWaiting_.notify_one();
      return true;
    }
    try {
      std::thread([this] { serve(); }).detach();
      return true;
    } catch (const std::system_error&) {
      jobs_.pop_back();
      queued_.store(jobs_.size());
      return false;
    }
  }

 private:
  // How long an idle thread waits for the next job before it ends.
  static constexpr std::chrono::seconds kIdleLife{2};

  void serve() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      ++idle_;
      if (jobs_.empty()) {
        guard.unlock();
        spinUntil(kIdleWorkerSpin, [this] { return queued_.load() != 0; });
        guard.lock();
      }
      const bool got = jobWaiting_.wait_for(guard, kIdleLife, [this] { return !jobs_.empty(); });
      --idle_;
      if (!got) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.store(jobs_.size());
      guard.unlock();
      job();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable jobWaiting_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<size_t> queued_{0};  // jobs_.size(), for spinning without the lock
  size_t idle_ = 0;
};

// Never destroyed: idle threads may still wait on it at process exit.
WorkerThreads& workerThreads() {
  static WorkerThreads* const threads = new WorkerThreads;
  return *threads;
}

}  // namespace

bool runOnWorkerThread(std::function<void()> job) { return workerThreads().run(std::move(job)); }

}  // namespace fetch
