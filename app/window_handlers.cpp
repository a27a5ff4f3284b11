#include "app/window_handlers.h"

#include "app/lifecycle.h"
#include "collect/collection_run.h"
#include "listcmd/list_commands.h"
#include "listcmd/word_file.h"

namespace app {

platform::WindowHandlers windowHandlers() {
  platform::WindowHandlers handlers;
  handlers.startCollection = collect::startCollection;
  handlers.stopCollection = collect::stopCollection;
  handlers.deduplicateList = listcmd::deduplicateList;
  handlers.saveList = listcmd::saveList;
  handlers.importList = listcmd::importList;
  handlers.exportList = listcmd::exportList;
  handlers.created = listcmd::holdWordFile;
  // Runs on the UI thread while calls onto it are still open and must not
  // wait for a worker: the live pass is marked stopped and its request
  // aborted; its thread ends by itself, appending nothing.
  handlers.shuttingDown = collect::stopCollectionAtShutdown;
  handlers.destroying = onMainWindowDestroying;
  return handlers;
}

}  // namespace app
