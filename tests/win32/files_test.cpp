// The Windows backend's fixture for the files suite
// (tests/platform/files_test.cpp): what the suite needs from the system
// beside platform/files.h, through the wide API.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/files_fixture.h"

namespace files_fixture {

// The backend's name and path separator come first, followed by three flags the suite reads.
const BackendFacts kBackend = {"Windows", '\\', true, false, false};

namespace {

using platform::win32::FileHandle;

std::wstring wide(const std::string& utf8) { return platform::win32::toWide(utf8).value(); }

// Holds the handle from an open made as another program would make it. The open lasts exactly as
// long as this object.
class Win32Open : public OtherOpen {
 public:
  explicit Win32Open(HANDLE handle) : file_(handle) {}
  bool valid() const override { return file_.valid(); }

 private:
  FileHandle file_;
};

}  // namespace

std::unique_ptr<OtherOpen> openAsOtherProgram(const std::string& path, unsigned access,
                                              unsigned share) {
  // Maps the suite's bits to access rights: kRead|kWrite gives GENERIC_READ|GENERIC_WRITE, and
  // neither bit gives 0.
  const DWORD desired = ((access & kRead) ? GENERIC_READ : 0) | ((access & kWrite) ? GENERIC_WRITE : 0);
  // Any sharing bit left out denies that kind of access to other opens while this handle lives.
  const DWORD shared = ((share & kRead) ? FILE_SHARE_READ : 0) |
                       ((share & kWrite) ? FILE_SHARE_WRITE : 0) |
                       ((share & kDelete) ? FILE_SHARE_DELETE : 0);
  // A failed open is returned too; the caller learns of the failure from valid().
  return std::make_unique<Win32Open>(CreateFileW(wide(path).c_str(), desired, shared, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// NUL names the null device from any folder, so the path is not needed.
std::string specialFile(const std::string&) { return "NUL"; }

void giveUnusualProperties(const std::string& file) {
  // Replaces all of the file's attributes with hidden plus system.
  SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

std::string properties(const std::string& file) {
  const DWORD attributes = GetFileAttributesW(wide(file).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "<none>";
  // Only these four attributes are compared, so others the system sets do not change the text.
  // Read-only alone gives "attributes 1".
  const DWORD shown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_ARCHIVE;
  return "attributes " + std::to_string(attributes & shown);
}

void setReadOnly(const std::string& file, bool readOnly) {
  // Clearing read-only sets NORMAL, which also clears hidden, system and archive.
  SetFileAttributesW(wide(file).c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// Sparse where the file system allows: the end is set, nothing written.
bool makeHuge(const std::string& file) {
  // The file must already exist. Share mode 0 keeps other opens out while its end moves.
  FileHandle out(CreateFileW(wide(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER end;
  // 2^31 bytes: one more than a signed 32-bit size can hold.
  end.QuadPart = LONGLONG{INT32_MAX} + 1;
  // Moving the pointer writes nothing. SetEndOfFile then makes the file that long.
  return out.valid() && SetFilePointerEx(out.get(), end, nullptr, FILE_BEGIN) &&
         SetEndOfFile(out.get());
}

// Windows has no per-process file-size limit to stand in for a full disk.
std::shared_ptr<void> limitFileSize(unsigned long) { return nullptr; }

std::string thisProgram() {
  // 32768 wide characters hold the longest extended-length path. The string is cut to the returned
  // length, which is 0 on failure.
  std::wstring module(32768, L'\0');
  module.resize(GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
  return platform::win32::toUtf8(module);
}

int runProgram(const std::string& program, const std::string& filter, const std::string& variable,
               const std::string& value) {
  // The program path is quoted so that spaces in it keep it one argument.
  std::wstring command = L"\"" + wide(program) + L"\" --gtest_filter=" + wide(filter);
  // The child inherits the variable because the environment argument is null. It is removed from
  // this process right after the start.
  SetEnvironmentVariableW(wide(variable).c_str(), wide(value).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(wide(variable).c_str(), nullptr);
  if (!started) return -1;
  // Both handles from CreateProcessW are owned here and closed on every return, the timeout path
  // included.
  const FileHandle thread(process.hThread);
  const FileHandle child(process.hProcess);
  DWORD code = 0;
  // Waits at most 60 seconds. A child still running then is ended with code 1, and -1 is reported.
  if (WaitForSingleObject(child.get(), 60000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(child.get(), &code)) {
    TerminateProcess(child.get(), 1);
    return -1;
  }
  return static_cast<int>(code);
}

}  // namespace files_fixture
