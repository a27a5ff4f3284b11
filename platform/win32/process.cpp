// Windows backend of platform/process.h: the system's blocking error
// dialogs are turned off, so that such a failure comes back to the caller
// as a value instead of waiting for a click.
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
