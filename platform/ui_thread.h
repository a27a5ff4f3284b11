// Calls onto the user-interface thread, and its event pumping.
//
// Controls may only be touched on the thread that runs the window's event
// loop. Worker threads (the collection thread, fetch workers) reach a
// control through runOnUiThread, which runs a callable there synchronously.
// The UI thread never blocks waiting for a worker, so such a call cannot
// deadlock. Once closeUiCalls() has run (the window is going away), every
// pending and every later call returns false without running its callable.
//
// Backends: platform/qt (posted Qt events), the native message loop on
// Windows, and an in-memory UI thread for the logic tests. Each backend has
// its own set-up call that makes a thread the UI thread (for Qt,
// platform/qt/ui_thread_qt.h).
#pragma once

#include <functional>

namespace platform {

// True when the calling thread is the UI thread.
bool onUiThread();

// Runs fn on the UI thread and waits for it. On the UI thread itself fn
// runs at once. Returns whether fn ran: false before the backend's set-up
// and after closeUiCalls().
bool runOnUiThread(const std::function<void()>& fn);

// UI thread only: from now on runOnUiThread runs nothing; callers that are
// waiting are released with false.
void closeUiCalls();

// Handles the calling thread's waiting window events (the calls of other
// threads among them) without waiting for more; true when at least one was
// handled. A wait that pumps events uses the result to tell a batch of
// events from an idle moment. Off the UI thread it does nothing and
// returns false.
bool processPendingEvents();

}  // namespace platform
