// The worker threads of fetchPage, and the bounded spins of the hand-off
// between a call and its worker.
//
// A thread that has finished its fetch waits a moment for the next one
// before it ends, so a run of sequential fetches does not pay for a new
// thread each time. Each fetch still runs alone on a worker thread of its
// own; a thread still busy with an abandoned fetch is simply not idle, and
// a new thread is started whenever no idle one is waiting.
//
// Spins: handing a fetch to a worker thread and its answer back costs two
// sleeps and two wake-ups more than a request on the caller's own thread;
// on a loopback server, where a whole request takes 30 to 40 us, those
// wake-ups (each some 10 to 20 us on the 2-core build machine) were the
// largest part of what fetchPage adds: sequential fetches ran at about
// half the rate of a bare libcurl loop, and with these spins at about
// 80 %. A short spin catches the other side without a sleep when it is
// close; past the bound the thread blocks, so a thread costs no CPU while
// it waits for a slow server or sits idle, and a real request
// (milliseconds) pays at most the bound in CPU.
#pragma once

#include <chrono>
#include <functional>

namespace fetch {

// How long a caller spins for its worker's answer before it blocks, and an
// idle worker for the next job before it sleeps.
inline constexpr std::chrono::microseconds kCallerSpin{50};
inline constexpr std::chrono::microseconds kIdleWorkerSpin{50};

// One pause of a spin loop (the processor's spin-wait hint where there is
// one).
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// True as soon as ready() is; false when the bound has passed first.
template <class Ready>
bool spinUntil(std::chrono::microseconds bound, Ready ready) {
  using Clock = std::chrono::steady_clock;
  if (bound.count() <= 0) return ready();
  const Clock::time_point end = Clock::now() + bound;
  while (!ready()) {
    if (Clock::now() >= end) return false;
    spinPause();
  }
  return true;
}

// Runs job on an idle worker thread or a new one and returns at once;
// false when no thread could be started. Any thread.
bool runOnWorkerThread(std::function<void()> job);

}  // namespace fetch
