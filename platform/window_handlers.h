// What a main window calls: its six buttons and its lifecycle events. Both
// windows (the Qt window in app/, the native window in platform/win32)
// take one; the composition root fills it (app/window_handlers.h).
#pragma once

#include <functional>

namespace platform {

// An empty entry does nothing.
struct WindowHandlers {
  std::function<void()> startCollection;  // 按钮1 clicked
  std::function<void()> stopCollection;   // 按钮2 clicked
  std::function<void()> deduplicateList;  // 按钮3 clicked
  std::function<void()> saveList;         // 按钮4 clicked
  std::function<void()> importList;       // 按钮5 clicked
  std::function<void()> exportList;       // 按钮6 clicked
  // Once the window and its controls exist.
  std::function<void()> created;
  // First thing while the window is being destroyed, with calls onto the
  // UI thread still open: the place to end a running collection. It must
  // not wait for a worker.
  std::function<void()> shuttingDown;
  // While the window is being destroyed, after calls onto the UI thread
  // are closed.
  std::function<void()> destroying;
};

}  // namespace platform
