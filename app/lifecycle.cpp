#include "app/lifecycle.h"

#include <cstdio>

#include "platform/shell_open.h"

namespace app {

void onMainWindowDestroying() { platform::openAddress(kHomePage); }

void releaseGlobals() {
  // Nothing is freed: threads may still run until the process is gone,
  // and the system reclaims the memory and the word.txt handle. What is
  // buffered for the console still goes out.
  std::fflush(nullptr);
}

}  // namespace app
