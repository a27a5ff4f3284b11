// Vantrel: start-up, the event loop and shutdown.
//
// The process ends through std::quick_exit: a collection thread or fetch
// worker may still be running when the window has gone (closing never
// waits for them), and a normal exit would run static destructors (Qt's,
// libcurl's) underneath them. quick_exit runs only the
// at_quick_exit clean-up.
//
// This is the composition root: the one place that knows the window is a
// Qt window and binds its buttons to the commands of collect/ and listcmd/.
#include <QApplication>
#include <cstdlib>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "collect/collection_run.h"
#include "listcmd/list_commands.h"
#include "listcmd/word_file.h"
#include "platform/process.h"
#include "platform/qt/ui_thread_qt.h"

namespace {

// The hook that ends a running collection when the window is closed. It
// runs on the UI thread while calls onto it are still open and must not
// wait for a worker: the live pass is marked stopped and its request
// aborted; its thread ends by itself, appending nothing.
void stopCollectionAtShutdown() { collect::stopCollectionAtShutdown(); }

app::WindowHandlers windowHandlers() {
  app::WindowHandlers handlers;
  handlers.startCollection = collect::startCollection;
  handlers.stopCollection = collect::stopCollection;
  handlers.deduplicateList = listcmd::deduplicateList;
  handlers.saveList = listcmd::saveList;
  handlers.importList = listcmd::importList;
  handlers.exportList = listcmd::exportList;
  handlers.created = listcmd::holdWordFile;
  handlers.shuttingDown = stopCollectionAtShutdown;
  handlers.destroying = app::onMainWindowDestroying;
  return handlers;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  QApplication qtApp(argc, argv);
  app::enterProgramDirectory();
  platform::initUiThread();
  std::at_quick_exit(app::releaseGlobals);

  auto* window = new app::MainWindow(windowHandlers());
  window->show();
  const int code = QApplication::exec();  // ends when the window is closed

  delete window;  // onMainWindowDestroying runs here
  std::quick_exit(code);
}
