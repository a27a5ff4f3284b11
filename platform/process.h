// Process-wide set-up that the operating system needs before the window
// exists. Called once, first thing in main, on the main thread.
#pragma once

namespace platform {

// POSIX: ignores SIGXFSZ, so that a write past the shell's file-size limit
// fails like a full disk (the command then reports its failure) instead of
// killing the process and the unsaved list with it.
void prepareProcess();

}  // namespace platform
