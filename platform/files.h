// Files by path and by number, with share modes kept between our own opens.
//
// Share modes work as in the Windows file API: an open is refused when an
// open of ours forbids it. This is what makes word.txt, held open from
// start-up, refuse an exclusive write or a read that does not share with
// writers until it is closed. On Windows the system enforces them; POSIX
// has none, so the POSIX backend (platform/posix) keeps its own table of
// the files it holds open, keyed by device and inode. Every function may
// be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace platform {

using FileNumber = int32_t;  // 0 = none

// Opens path for reading and writing, sharing fully; creates it empty when
// missing, never truncates or changes it. Returns 0 on failure.
FileNumber openSharedReadWrite(const std::string& path);

// Closes a number from openSharedReadWrite; nothing when it is not open.
void closeFile(FileNumber number);

// Writes bytes as the whole content of path, allowing no sharing while it
// writes. The old content stays intact unless every byte was written and
// flushed (temporary file beside the target, put in its place in one
// step). False when the path is empty or names a directory or other
// non-regular file, the file is read-only or held by an open of ours,
// or any step fails. A hold by another program (on Windows, where the
// system keeps share modes: a virus scanner, the search indexer) is
// waited out for about a second before the write gives up. A new file
// gets the system's defaults (POSIX: mode 0666 less the umask); a
// replaced one keeps its own (POSIX: mode bits; Windows: attributes and
// permissions).
bool writeWholeFile(const std::string& path, std::string_view bytes);

// All bytes of path, opened for reading while letting others only read.
// Empty when the file cannot be opened (held by a writer of ours, missing,
// unreadable, not a regular file), is empty, or holds more than INT32_MAX
// bytes.
text::ByteSequence readWholeFile(const std::string& path);

// True when a directory entry of that name exists.
bool fileExists(const std::string& path);

// The folder of the running executable, without a trailing separator.
std::string programDirectory();

// Makes programDirectory() the current directory; false when the system
// refuses (the current directory then stays what it was).
bool enterProgramDirectory();

// This system's separator between a folder and a name in a path: a
// backslash on Windows, '/' elsewhere.
char pathSeparator();

// folder and name joined by pathSeparator(), the form in which this system
// shows a path (C:\app\word.txt on Windows); no second separator when
// folder already ends with one.
std::string joinPath(std::string_view folder, std::string_view name);

}  // namespace platform
