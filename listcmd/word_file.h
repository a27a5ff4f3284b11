// word.txt in the program's directory: the list's own file, and the one
// owner of its start-up hold.
//
// From the window's creation until the first Save the file is held open
// for reading and writing with full sharing (created empty when missing,
// never truncated or changed), as the program has always done; while it is
// held, a write or read that does not share with writers fails (an export
// onto it, an import of it). Save lets go of it first, so its own write and
// everything after work. The hold and its release run on the UI thread.
#pragma once

#include <string>

namespace listcmd {

// The path of word.txt in the program's directory, with the system's own
// separator (the form the Save message shows).
std::string wordFilePath();

// Opens word.txt and keeps it held; shows nothing when that fails.
void holdWordFile();

// Lets go of the hold, if any; later calls do nothing.
void releaseWordFile();

// True while the start-up hold is kept (for tests).
bool wordFileHeld();

}  // namespace listcmd
