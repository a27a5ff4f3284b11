// The state a caller of runOnUiThread waits on: the caller blocks in
// wait() until the UI thread has run its callable, or until the call is
// dropped unrun (calls onto the UI thread closed). Internal to the
// UI-thread backends (platform/qt, platform/win32). std only.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

class UiCallState {
 public:
  // UI thread: runs fn, then releases the caller with true. A callable
  // that throws must still release its caller.
  void run(const std::function<void()>& fn) {
    try {
      fn();
    } catch (...) {
    }
    finish(true);
  }

  // Releases the caller; didRun is what wait() returns.
  void finish(bool didRun) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    ran_ = didRun;
    cv_.notify_all();
  }

  // The caller: blocks until released; whether the callable ran.
  bool wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return finished_; });
    return ran_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool finished_ = false;
  bool ran_ = false;
};

}  // namespace platform
