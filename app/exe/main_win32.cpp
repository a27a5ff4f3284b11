// Vantrel for Windows: start-up, the message loop and shutdown with the
// native window.
//
// The process ends without running static destructors: a collection
// thread or fetch worker may still be running when the window has gone
// (closing never waits for them). The MinGW C runtime (msvcrt) has no
// std::quick_exit, so the exit clean-up runs here and TerminateProcess
// ends the process, as quick_exit would.
#include <windows.h>

#include <utility>

#include "app/lifecycle.h"
#include "app/window_handlers.h"
#include "app/window_texts.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/ui_thread.h"
#include "platform/win32/ui_thread_win32.h"
#include "platform/win32/window_win32.h"
#include "platform/window.h"

namespace {

// The shared handlers; destroying also uninstalls the window first and
// ends the message loop after.
platform::WindowHandlers windowHandlers() {
  platform::WindowHandlers handlers = app::windowHandlers();
  handlers.destroying = [destroying = std::move(handlers.destroying)] {
    platform::installWindow(nullptr);
    destroying();
    // With the window gone the message loop ends.
    PostQuitMessage(0);
  };
  return handlers;
}

int runMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    // The window's keys as in a dialog (Tab, Ctrl+A, ...), then dispatch.
    platform::dispatchUiMessage(message);
  }
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

[[noreturn]] void endProcess(int code) {
  app::releaseGlobals();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));  // not reached
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  platform::prepareProcess();
  // Through the wide API, so that a folder named in any language becomes
  // the current directory. Should the system refuse, nothing depends on
  // it: word.txt and the dialogs' folder use the full path of the
  // program's directory. The refusal is left for a debugger to see.
  if (!platform::enterProgramDirectory()) {
    OutputDebugStringW(L"Vantrel: the program's folder could not be made the current directory\n");
  }
  platform::initUiThread();

  int code = 0;
  {
    platform::win32::MainWindow window(
        windowHandlers(),
        {app::kInformationText, app::kCreditText, app::kMustContainCaption,
         app::kMustNotContainCaption, app::kKeywordListName, app::kInformationName});
    if (window.handle() == nullptr) endProcess(1);
    // The window counts as created once it is the one the logic acts on;
    // the created handler above (word.txt) needs no window.
    platform::installWindow(&window);
    code = runMessageLoop();  // ends when the window is destroyed
  }
  endProcess(code);
}
