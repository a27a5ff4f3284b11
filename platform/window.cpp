// The any-thread procedures of platform/window.h: each one runs its member
// of the installed window on the UI thread, at once when called there.
#include "platform/window.h"

#include <atomic>

#include "platform/ui_thread.h"

namespace platform {
namespace {

// Written on the UI thread only; read there, inside the calls below. The
// atomic lets a test install its window from the thread it then makes the
// UI thread without a data race being reported.
std::atomic<Window*> gWindow{nullptr};

// Runs fn with the installed window on the UI thread, if there is one; on
// the UI thread itself at once (also while the window is going away, when
// calls from other threads are already closed).
template <typename Fn>
void withWindow(Fn fn) {
  const auto run = [&] {
    if (Window* window = gWindow.load()) fn(*window);
  };
  if (onUiThread()) {
    run();
  } else {
    runOnUiThread(run);
  }
}

}  // namespace

void installWindow(Window* window) { gWindow.store(window); }

text::Text readBoxText(Box box) {
  text::Text result;
  withWindow([&](Window& window) { result = window.boxText(box); });
  return result;
}

void replaceBoxText(Box box, std::string_view gbk) {
  withWindow([&](Window& window) { window.replaceBoxText(box, gbk); });
}

void appendToBox(Box box, std::string_view gbk) {
  withWindow([&](Window& window) { window.appendToBox(box, gbk); });
}

void setWindowState(WindowState state) {
  withWindow([&](Window& window) { window.setWindowState(state); });
}

bool showMessage(std::string_view gbkMessage, MessageButtons buttons) {
  bool ok = false;
  withWindow([&](Window& window) { ok = window.showMessage(gbkMessage, buttons); });
  return ok;
}

void setFileDialogKind(FileDialogKind kind) {
  withWindow([&](Window& window) { window.setFileDialogKind(kind); });
}

void setFileDialogFolder(const std::string& folder) {
  withWindow([&](Window& window) { window.setFileDialogFolder(folder); });
}

void setFileDialogFilter(std::string_view gbkFilter) {
  withWindow([&](Window& window) { window.setFileDialogFilter(gbkFilter); });
}

void setFileDialogDefaultExtension(std::string_view extension) {
  withWindow([&](Window& window) { window.setFileDialogDefaultExtension(extension); });
}

std::optional<std::string> showFileDialog() {
  std::optional<std::string> path;
  withWindow([&](Window& window) { path = window.showFileDialog(); });
  return path;
}

}  // namespace platform
