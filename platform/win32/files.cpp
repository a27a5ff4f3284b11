// Windows backend of the files layer: CreateFileW with the real share
// modes, so the system itself refuses an open that an open file forbids.
// Paths arrive as UTF-8 and are handed to the wide API as UTF-16.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <new>
#include <optional>

#include "platform/numbered_table.h"
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::FileHandle;

// Byte counts are 32-bit: a bigger file reads as unreadable rather than
// exhausting memory.
constexpr LONGLONG kMaxReadBytes = INT32_MAX;

// The files opened by number, until closeFile. The system itself keeps
// the share modes; the table only maps numbers to handles.
struct OpenTable {
  std::mutex mutex;
  NumberedTable<FileHandle> handles;
};

OpenTable& table() {
  static OpenTable* t = new OpenTable;  // never freed: usable at exit
  return *t;
}

// The UTF-16 form of a non-empty, well-formed UTF-8 path.
std::optional<std::wstring> widePath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return win32::toWide(path);
}

// A plain file on a disk: not a directory (CreateFileW refuses those
// without backup semantics anyway), a console, a pipe or a device.
bool isDiskFile(const FileHandle& file) { return GetFileType(file.get()) == FILE_TYPE_DISK; }

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::wstring directoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash);
}

// Creates a new, empty file beside target, open for writing with no
// sharing, under a name no one else uses; fills *tempPath.
FileHandle createTempBeside(const std::wstring& target, std::wstring* tempPath) {
  static std::atomic<unsigned> counter{0};
  const std::wstring prefix =
      directoryOf(target) + L"\\.vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = prefix + std::to_wstring(counter.fetch_add(1)) + L".tmp";
    FileHandle file(CreateFileW(tempPath->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return FileHandle();
}

// Writes bytes into a temporary file, flushes it and moves it over
// target; the temporary file is removed when any step fails. guard (the
// exclusive open of the existing target, if any) is closed just before
// the move, which needs the target free.
bool replaceFileContent(const std::wstring& target, std::string_view bytes, FileHandle& guard) {
  std::wstring tempPath;
  FileHandle temp = createTempBeside(target, &tempPath);
  if (!temp.valid()) return false;
  bool ok = writeAll(temp.get(), bytes) && FlushFileBuffers(temp.get());
  ok = temp.reset() && ok;
  guard.reset();
  ok = ok && MoveFileExW(tempPath.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(tempPath.c_str());
  return ok;
}

}  // namespace

FileNumber openSharedReadWrite(const std::string& path) {
  const std::optional<std::wstring> wide = widePath(path);
  if (!wide) return 0;
  // Full sharing for reading and writing, so our own handle never stands
  // in the way of another reader or writer; but it holds read and write
  // access, so an open that refuses to share with a writer fails while it
  // stays open. No delete sharing: the file cannot be renamed away or
  // replaced under it either.
  FileHandle file(CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !isDiskFile(file)) return 0;
  std::lock_guard lock(table().mutex);
  return table().handles.add(std::move(file));  // 0 and closed when numbers run out
}

void closeFile(FileNumber number) {
  std::optional<FileHandle> file;
  {
    std::lock_guard lock(table().mutex);
    file = table().handles.take(number);
  }
}  // the handle closes here, outside the lock

bool writeWholeFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> target = widePath(path);
  if (!target) return false;
  // First an open of the target itself for writing with no sharing at all:
  // it fails while anyone holds the file (word.txt held from start-up), on
  // a directory, a device or a read-only file, before anything is written.
  // It is closed again just before the move; an open that slips in between
  // without sharing deletion makes the move fail, which leaves the old
  // content intact (one that shares deletion keeps reading the old file).
  // The new file has the folder's default attributes and permissions.
  FileHandle guard(CreateFileW(target->c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (guard.valid()) {
    if (!isDiskFile(guard)) return false;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return false;
  }
  return replaceFileContent(*target, bytes, guard);
}

text::ByteSequence readWholeFile(const std::string& path) {
  const std::optional<std::wstring> wide = widePath(path);
  if (!wide) return {};
  // Others may only read meanwhile: a file that someone holds open for
  // writing (word.txt until the first Save) cannot be opened this way.
  FileHandle file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !isDiskFile(file) || !GetFileSizeEx(file.get(), &size) ||
      size.QuadPart > kMaxReadBytes) {
    return {};
  }
  std::string bytes;
  try {
    bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return {};
      if (got == 0) break;
      // A file that grows past the bound while it is read is too big too.
      if (bytes.size() + got > static_cast<size_t>(kMaxReadBytes)) return {};
      bytes.append(buffer, got);
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
  return text::ByteSequence(std::move(bytes));
}

bool fileExists(const std::string& path) {
  const std::optional<std::wstring> wide = widePath(path);
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string programDirectory() {
  static const std::string directory = [] {
    std::wstring module(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
      if (n == 0) return std::string(".");
      if (n < module.size()) {
        module.resize(n);
        break;
      }
      module.resize(module.size() * 2);  // truncated: try a bigger buffer
    }
    const size_t slash = module.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::string(".");
    return win32::toUtf8(std::wstring_view(module).substr(0, slash));
  }();
  return directory;
}

}  // namespace platform
