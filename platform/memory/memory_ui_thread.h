// An in-memory backend of platform/ui_thread.h for the logic tests,
// benchmarks and fuzzers: no toolkit, no event loop of its own.
//
// One thread is made the UI thread with initUiThread. A call of another
// thread (runOnUiThread) is put into a queue and waits there until the UI
// thread pumps: processPendingEvents runs every call queued by then, in
// order. closeUiCalls releases the queued callers with false.
#pragma once

#include <chrono>
#include <functional>

namespace platform::memory {

// Makes the calling thread the UI thread and opens the calls (again, after
// closeUiCalls).
void initUiThread();

// UI thread: pumps the queued calls until done() returns true or limit has
// passed, sleeping while nothing is queued; returns done().
bool pumpUntil(std::chrono::milliseconds limit, const std::function<bool()>& done);

// UI thread: pumps for the whole of duration.
void pumpFor(std::chrono::milliseconds duration);

}  // namespace platform::memory
