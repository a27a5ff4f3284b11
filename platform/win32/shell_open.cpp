// Windows backend of the shell's open action.
#include "platform/shell_open.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// COM on the calling thread for the length of one shell call; the shell
// may use it to find the handler. A thread that already has COM (the UI
// thread, an MTA worker) keeps what it has.
class ComScope {
 public:
  ComScope() {
    const HRESULT result =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    owned_ = SUCCEEDED(result);  // S_FALSE too: every success is balanced
  }
  ~ComScope() {
    if (owned_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool owned_ = false;
};

}  // namespace

void openAddress(std::string_view utf8Address) {
  const std::optional<std::wstring> address = win32::toWide(utf8Address);
  if (!address || address->empty()) return;
  ComScope com;
  // The shell's "open" verb in a normal window. The shell starts the
  // handler and returns; it never waits for the UI thread, so any thread
  // may call. NO_UI: a failure stays silent instead of raising a dialog.
  // NOASYNC: some handlers (DDE, those the shell activates on a thread of
  // its own) would otherwise still be starting when the call returns, and
  // the process ends right after the home page is handed over at exit;
  // with it the call returns once the handler has been started.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = address->c_str();
  info.nShow = SW_SHOWNORMAL;
  (void)ShellExecuteExW(&info);
}

}  // namespace platform
