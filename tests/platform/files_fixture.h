// What the files suite (tests/platform/files_test.cpp) needs from the
// system under a files backend, besides platform/files.h itself: one
// definition per backend, linked into that backend's test binary
// (tests/platform/files_posix_test.cpp, tests/win32/files_test.cpp).
// Paths are UTF-8, as the files layer takes them.
//
// The facts in kBackend are the deliberate differences between the
// backends; the suite reads its expectations from them.
#pragma once

#include <memory>
#include <string>

namespace files_fixture {

struct BackendFacts {
  const char* name;
  // Between a folder and a name, in the paths the system shows.
  char separator;
  // The system itself enforces the share modes of every program's opens
  // (Windows). Otherwise (POSIX) only our own opens refuse each other,
  // and another program's open never stands in the way.
  bool systemShareModes;
  // A file name is any bytes (POSIX), so a name that is not UTF-8 still
  // names a file; on Windows it names none.
  bool namesAreBytes;
  // Symbolic links can be made by any user (POSIX).
  bool symbolicLinks;
};

extern const BackendFacts kBackend;

// Another program's open of a file. Access and share are bit sets of
// kRead, kWrite and kDelete, with the meaning of the Windows file API.
enum : unsigned { kRead = 1, kWrite = 2, kDelete = 4 };
class OtherOpen {
 public:
  virtual ~OtherOpen() = default;
  virtual bool valid() const = 0;
};
std::unique_ptr<OtherOpen> openAsOtherProgram(const std::string& path, unsigned access,
                                              unsigned share);

// A path in folder that names something other than a regular file and
// exists (POSIX: a named pipe made there; Windows: the NUL device).
std::string specialFile(const std::string& folder);

// Gives file properties that a new file would not have (POSIX: mode
// 0640; Windows: hidden and system), and reads them back as a text.
void giveUnusualProperties(const std::string& file);
std::string properties(const std::string& file);

// Makes file read-only (no one may write it) or writable again.
void setReadOnly(const std::string& file, bool readOnly);

// Makes file claim more than INT32_MAX bytes without taking the disk.
bool makeHuge(const std::string& file);

// While the returned object lives, a write past bytes fails part-way as
// on a full disk; null where the system has no such limit (Windows).
std::shared_ptr<void> limitFileSize(unsigned long bytes);

// The full path of this test program.
std::string thisProgram();

// Runs program (a copy of this test program) with the given gtest filter
// and one more environment variable; its exit code, or -1 when it could
// not be started or did not end within a minute.
int runProgram(const std::string& program, const std::string& filter,
               const std::string& variable, const std::string& value);

}  // namespace files_fixture
