// FetchCancel, the token that stops fetches from another thread, and the
// state that one fetch call shares with its worker and its token.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace fetch {

// Lets another thread stop the fetches that use it: cancel() makes the
// fetch under way return the empty result at once (its request aborted,
// its handles closed) and every later fetch with this token return it
// without sending anything. One token serves any number of fetches, one at
// a time. All members are thread-safe.
class FetchCancel {
 public:
  FetchCancel();
  ~FetchCancel();
  FetchCancel(const FetchCancel&) = delete;
  FetchCancel& operator=(const FetchCancel&) = delete;

  void cancel();
  bool cancelled() const;

  struct Shared;  // the token's state, shared with the call that uses it

 private:
  std::shared_ptr<Shared> shared_;
  friend class CancelRegistration;
};

// What a fetch call and its worker thread share. The worker holds it too,
// so it outlives an abandoned call; the worker only ever sets workerDone,
// the token only cancelled. It is written under lock and workerDone is
// also atomic, so a waiter may look at it without the lock while it spins.
struct CallState {
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<bool> workerDone{false};
  bool cancelled = false;
};

// Registers a call with its token (may be null) for the length of the
// call's wait: a cancel() meanwhile marks the call cancelled and wakes it.
// A token cancelled before marks the call cancelled at once.
class CancelRegistration {
 public:
  CancelRegistration(FetchCancel* token, std::shared_ptr<CallState> call);
  ~CancelRegistration();
  CancelRegistration(const CancelRegistration&) = delete;
  CancelRegistration& operator=(const CancelRegistration&) = delete;

 private:
  FetchCancel* token_;
};

}  // namespace fetch
