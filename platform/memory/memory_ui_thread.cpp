/*
 * Lets other threads run a callable on the thread that called memory::initUiThread, which must
 * drain the queue through processPendingEvents or pumpUntil. runOnUiThread queues a shared Call
 * and blocks on gChanged until finish marks it. finish wakes every waiter, and each waiter checks
 * its own flag. closeUiCalls stops new queuing and releases every queued caller with false, and
 * all of this state is guarded by gMutex.
 */
#include "platform/memory/memory_ui_thread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui_thread.h"

namespace platform {
namespace {

// Shared by the waiting caller and the queue, so it outlives whichever side lets go first. ran
// tells the caller whether fn ran or was dropped.
struct Call {
  std::function<void()> fn;
  bool finished = false;
  bool ran = false;
};

std::mutex gMutex;
std::condition_variable gChanged;  // a call queued or finished
bool gOpen = false;                            // guarded by gMutex
std::thread::id gUiThread;                     // guarded by gMutex
std::deque<std::shared_ptr<Call>> gQueue;      // guarded by gMutex

void finish(const std::shared_ptr<Call>& call, bool ran) {
  {
    std::lock_guard lock(gMutex);
    call->finished = true;
    call->ran = ran;
  }
  gChanged.notify_all();
}

}  // namespace

bool onUiThread() {
  std::lock_guard lock(gMutex);
  return gUiThread != std::thread::id() && gUiThread == std::this_thread::get_id();
}

// Returns false without running fn before initUiThread or after closeUiCalls. On the UI thread fn
// runs at once and outside the lock, so a nested call there cannot deadlock.
bool runOnUiThread(const std::function<void()>& fn) {
  auto call = std::make_shared<Call>();
  {
    std::unique_lock lock(gMutex);
    if (!gOpen) return false;
    if (gUiThread != std::this_thread::get_id()) {
      call->fn = fn;
      gQueue.push_back(call);
      gChanged.notify_all();
      // Only processPendingEvents or closeUiCalls end this wait, since only they call finish.
      gChanged.wait(lock, [&] { return call->finished; });
      return call->ran;
    }
  }
  fn();
  return true;
}

void closeUiCalls() {
  std::deque<std::shared_ptr<Call>> dropped;
  {
    std::lock_guard lock(gMutex);
    gOpen = false;
    dropped.swap(gQueue);
  }
  for (const auto& call : dropped) finish(call, false);
}

// The batch is taken whole under the lock and run without it, so calls queued by these callables
// wait for the next round.
bool processPendingEvents() {
  std::deque<std::shared_ptr<Call>> batch;
  {
    std::lock_guard lock(gMutex);
    if (gUiThread != std::this_thread::get_id()) return false;
    batch.swap(gQueue);
  }
  for (const auto& call : batch) {
    // A callable that throws must still release its caller.
    try {
      call->fn();
    } catch (...) {
    }
    finish(call, true);
  }
  return !batch.empty();
}

namespace memory {

void initUiThread() {
  std::lock_guard lock(gMutex);
  gUiThread = std::this_thread::get_id();
  gOpen = true;
}

// Wakes at least every millisecond to recheck done(). On a thread other than the UI thread
// processPendingEvents runs nothing, so this only waits.
bool pumpUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (processPendingEvents()) continue;
    std::unique_lock lock(gMutex);
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Short slices: done() may turn true without a call being queued.
    const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    gChanged.wait_until(lock, until, [] { return !gQueue.empty(); });
  }
  return done();
}

void pumpFor(std::chrono::milliseconds duration) {
  // done() never turns true, so it pumps for the whole duration.
  pumpUntil(duration, [] { return false; });
}

}  // namespace memory
}  // namespace platform
