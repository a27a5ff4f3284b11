// runOnUiThread through posted window messages.
//
// A caller registers its call under a fresh number and posts that number
// to a message-only window owned by the UI thread, then waits on the
// call's own condition variable. The window takes the call out of the
// table and runs it. closeUiCalls empties the table and releases every
// waiter with false; a message whose number is no longer in the table is
// dropped when it arrives. The table, the 'open' flag and the post share
// one mutex, so closeUiCalls cannot slip between a caller's check and its
// post. The UI thread never waits for a worker: it only takes that mutex
// for a few instructions.
#include "platform/ui_thread.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui_call.h"
#include "platform/win32/ui_thread_win32.h"
#include "platform/win32/window_win32.h"

namespace platform {
namespace {

constexpr UINT kCallMessage = WM_APP + 0x4C;
constexpr wchar_t kReceiverClass[] = L"VantrelUiCalls";

struct Call : UiCallState {
  const std::function<void()>* fn = nullptr;  // the waiting caller's own
};

std::mutex gMutex;
bool gOpen = false;                               // guarded by gMutex
DWORD gUiThreadId = 0;                            // guarded by gMutex
HWND gReceiver = nullptr;                         // guarded by gMutex
DWORD gReceiverThreadId = 0;                      // guarded by gMutex
std::uint64_t gLastCallNumber = 0;                // guarded by gMutex
std::map<std::uint64_t, std::shared_ptr<Call>> gWaiting;  // guarded by gMutex

void runCall(std::uint64_t number) {
  std::shared_ptr<Call> call;
  {
    std::lock_guard lock(gMutex);
    const auto found = gWaiting.find(number);
    if (found == gWaiting.end()) return;  // released by closeUiCalls
    call = std::move(found->second);
    gWaiting.erase(found);
  }
  call->run(*call->fn);
}

LRESULT CALLBACK receiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallMessage) {
    runCall(static_cast<std::uint64_t>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND createReceiver() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = receiverProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kReceiverClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered
  return CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         windowClass.hInstance, nullptr);
}

}  // namespace

void initUiThread() {
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(gMutex);
  // A message-only window belongs to the thread that made it, so a new UI
  // thread needs its own.
  if (gReceiver == nullptr || gReceiverThreadId != self) {
    gReceiver = createReceiver();
    gReceiverThreadId = self;
  }
  gUiThreadId = self;
  gOpen = gReceiver != nullptr;
}

bool onUiThread() {
  std::lock_guard lock(gMutex);
  return gUiThreadId != 0 && gUiThreadId == GetCurrentThreadId();
}

bool runOnUiThread(const std::function<void()>& fn) {
  auto call = std::make_shared<Call>();
  {
    std::lock_guard lock(gMutex);
    if (!gOpen) return false;
    if (GetCurrentThreadId() == gUiThreadId) {
      // Posting to ourselves and waiting would never return.
      call.reset();
    } else {
      call->fn = &fn;
      const std::uint64_t number = ++gLastCallNumber;
      if (!PostMessageW(gReceiver, kCallMessage, static_cast<WPARAM>(number), 0)) return false;
      gWaiting.emplace(number, call);
    }
  }
  if (!call) {
    fn();
    return true;
  }
  return call->wait();
}

void closeUiCalls() {
  std::map<std::uint64_t, std::shared_ptr<Call>> released;
  {
    std::lock_guard lock(gMutex);
    gOpen = false;
    released.swap(gWaiting);
  }
  for (auto& [number, call] : released) call->finish(false);
}

void dispatchUiMessage(MSG& message) {
  if (win32::handleWindowKey(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool processPendingEvents() {
  // Another thread's queue is none of its business: a worker that made a
  // window or a COM apartment of its own would have them run here.
  if (!onUiThread()) return false;
  bool handled = false;
  MSG message;
  // Look first, take second: the quit message must stay queued for the
  // message loop.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    dispatchUiMessage(message);
    handled = true;
  }
  return handled;
}

}  // namespace platform
