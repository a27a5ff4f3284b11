// The Win32 side of the calls onto the user-interface thread
// (platform/ui_thread.h): the thread that owns the window receives the
// calls as window messages to a message-only window of its own.
#pragma once

#include <windows.h>

namespace platform {

// REQUIRES: called on the thread that will own the window and pump its
// messages, before any other thread calls runOnUiThread. Opens the calls;
// calling it again after closeUiCalls() opens them again (a test binary
// that makes several windows does this).
void initUiThread();

// Hands one message taken from the UI thread's queue on, as the message
// loop and processPendingEvents do: the main window's dialog keys first
// (platform/win32/window_win32.h), then keyboard translation and dispatch.
void dispatchUiMessage(MSG& message);

}  // namespace platform
