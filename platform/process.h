// Process-wide set-up that the operating system needs before anything
// else runs: called once, first thing in main, on the main thread.
//
// POSIX: SIGXFSZ is ignored, so a write past the file-size limit fails
// (and the Save command reports 假) instead of ending the program.
// Windows: the system's blocking error dialogs (no disk in drive, a file
// that cannot be opened) are turned off, so that such a failure comes
// back to the caller as a value instead of waiting for a click.
#pragma once

namespace platform {

void prepareProcess();

}  // namespace platform
