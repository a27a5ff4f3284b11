// The window's handlers bound to the commands of collect/ and listcmd/, as
// both composition roots (app/exe/main.cpp, app/exe/main_win32.cpp) give
// them to their window. Toolkit-free.
#pragma once

#include "platform/window_handlers.h"

namespace app {

// The six buttons to their commands; created holds word.txt; shuttingDown
// ends a running collection without waiting for it; destroying is
// onMainWindowDestroying. A root adds only what is its own.
platform::WindowHandlers windowHandlers();

}  // namespace app
