// Vantrel: start-up, the event loop and shutdown.
//
// The process ends through std::quick_exit: a collection thread or fetch
// worker may still be running when the window has gone (closing never
// waits for them), and a normal exit would run static destructors (Qt's,
// libcurl's) underneath them. quick_exit runs only the
// at_quick_exit clean-up.
//
// This is the composition root: the one place that knows the window is a
// Qt window; the window's handlers come from app/window_handlers.h.
#include <QApplication>
#include <cstdlib>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "app/window_handlers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/qt/ui_thread_qt.h"

int main(int argc, char** argv) {
  platform::prepareProcess();
  QApplication qtApp(argc, argv);
  // Nothing depends on the current directory (every path is absolute);
  // it is the program's folder all the same, as users expect.
  platform::enterProgramDirectory();
  platform::initUiThread();
  std::at_quick_exit(app::releaseGlobals);

  auto* window = new app::MainWindow(app::windowHandlers());
  window->show();
  const int code = QApplication::exec();  // ends when the window is closed

  delete window;  // onMainWindowDestroying runs here
  std::quick_exit(code);
}
