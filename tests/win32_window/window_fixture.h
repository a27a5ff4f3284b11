// Shared pieces of the native window tests: a fixture that makes the
// calling thread the UI thread and builds a window, a pump for the test
// thread's messages, and a watcher that answers the dialogs the UI thread
// opens.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/window_texts.h"
#include "platform/ui_thread.h"
#include "platform/win32/ui_thread_win32.h"
#include "platform/win32/window_ids_win32.h"
#include "platform/win32/window_win32.h"

namespace vt_test {

// Windows need an X display under Wine. Without one the window tests skip,
// except in CI, where they must run.
inline bool displayMissing() {
  const char* display = std::getenv("DISPLAY");
  const char* ci = std::getenv("CI");
  const bool inCi = ci != nullptr && std::string(ci) == "true";
  return (display == nullptr || *display == '\0') && !inCi;
}

// Handles the test thread's messages until done() or the time is up;
// returns done().
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::processPendingEvents();
    Sleep(1);
  }
  return true;
}

// Handles the test thread's messages for a while.
inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

// Presses key with the modifiers held, as the keyboard does (the input
// goes to the focused window of the active one), and handles what follows.
inline void pressKey(WORD key, std::initializer_list<WORD> held = {}) {
  std::vector<INPUT> inputs;
  const auto add = [&](WORD virtualKey, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD modifier : held) add(modifier, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  for (WORD modifier : held) add(modifier, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  pumpFor(150);
}

inline std::wstring windowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Watches for a dialog box (#32770) of the given thread on a thread of its
// own and hands the first one it finds to `answer`, once.
class DialogAnswerer {
 public:
  DialogAnswerer(DWORD uiThread, std::function<void(HWND)> answer)
      : thread_([this, uiThread, answer = std::move(answer)] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!stop_ && std::chrono::steady_clock::now() < end) {
            HWND dialog = findDialog(uiThread);
            if (dialog != nullptr) {
              // Let the dialog finish setting itself up first.
              Sleep(100);
              answer(dialog);
              answered_ = true;
              return;
            }
            Sleep(20);
          }
        }) {}
  ~DialogAnswerer() {
    stop_ = true;
    thread_.join();
  }
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  bool answered() const { return answered_; }

  static HWND findDialog(DWORD uiThread) {
    HWND found = nullptr;
    EnumThreadWindows(
        uiThread,
        [](HWND window, LPARAM result) -> BOOL {
          if (IsWindowVisible(window) && className(window) == L"#32770") {
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

// Every child text of a window, for finding a message box's message.
inline std::vector<std::wstring> childTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(windowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

inline const platform::win32::WindowTexts kTexts{
    "说明：一行\r\n第二行",  "Vantrel 版权所有",      app::kMustContainCaption,
    app::kMustNotContainCaption, app::kKeywordListName, app::kInformationName};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (displayMissing()) GTEST_SKIP() << "no X display for Wine's windows (set DISPLAY or run under Xvfb)";
    platform::initUiThread();
  }
  void TearDown() override {
    window_.reset();
    // Drop whatever the destroyed window left queued (WM_QUIT included).
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  platform::win32::MainWindow& makeWindow(platform::WindowHandlers handlers = {}) {
    window_ = std::make_unique<platform::win32::MainWindow>(std::move(handlers), kTexts);
    return *window_;
  }
  HWND control(int id) const { return GetDlgItem(window_->handle(), id); }

  std::unique_ptr<platform::win32::MainWindow> window_;
};

}  // namespace vt_test
