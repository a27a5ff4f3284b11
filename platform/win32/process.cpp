// Windows backend of prepareProcess.
#include "platform/process.h"

#include <windows.h>

namespace platform {

void prepareProcess() {
  // Without these, touching an empty removable drive or a file the loader
  // cannot open shows a system dialog and the calling thread (perhaps a
  // worker) waits for a click. Crash reports stay on: a crash should not
  // vanish silently.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace platform
