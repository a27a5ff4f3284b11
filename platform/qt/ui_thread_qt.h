// Set-up of the Qt backend of platform/ui_thread.h.
#pragma once

namespace platform {

// REQUIRES: called on the thread that runs the Qt event loop, after the
// QApplication exists. Makes it the UI thread and opens the calls; calling
// it again after closeUiCalls() opens them again (a test binary that makes
// several windows does this).
void initUiThread();

}  // namespace platform
