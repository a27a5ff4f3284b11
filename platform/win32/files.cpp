// Windows backend of the files layer: CreateFileW with the real share
// modes, so the system itself refuses an open that an open file forbids.
// Paths arrive as UTF-8 and are handed to the wide API as UTF-16; they are
// shown with the system's own separator, the backslash.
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

// Which file a handle has open: the same file under any of its names.
struct FileId {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

struct OpenFile {
  FileHandle handle;
  std::optional<FileId> id;
};

// The files opened by number, until closeFile. The system itself keeps
// the share modes; the table maps numbers to handles, and tells a hold of
// ours (which no waiting ends) from another program's.
struct OpenTable {
  std::mutex mutex;
  NumberedTable<OpenFile> handles;
};

OpenTable& table() {
  static OpenTable* t = new OpenTable;  // never freed: usable at exit
  return *t;
}

// How long a write waits out another program's brief hold on its target
// or on its new file (a virus scanner or the search indexer opening a
// file that has just changed), trying again every kRetryPauseMs.
constexpr ULONGLONG kHoldWaitMs = 1000;
constexpr DWORD kRetryPauseMs = 50;

// Attributes a replaced file hands on to its new content. Read-only is not
// among them: a read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Errors that another program's open causes while it lasts, and those of
// ReplaceFileW whose cause may be such an open.
bool isHoldError(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return true;
    default:
      return false;
  }
}

// The end of the wait for a hold to end.
class HoldWait {
 public:
  HoldWait() : end_(GetTickCount64() + kHoldWaitMs) {}
  // Pauses and returns true while the wait lasts; false once it is over.
  bool pause() const {
    if (GetTickCount64() >= end_) return false;
    Sleep(kRetryPauseMs);
    return true;
  }

 private:
  ULONGLONG end_;
};

// True when an open of ours holds the file at path.
bool heldByUs(const std::wstring& path) {
  // Asking for the attributes only: no share mode refuses that.
  const FileHandle probe(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.valid()) return false;
  const std::optional<FileId> id = idOf(probe.get());
  if (!id) return false;
  bool held = false;
  std::lock_guard lock(table().mutex);
  table().handles.forEach([&](FileNumber, const OpenFile& open) { held = held || open.id == id; });
  return held;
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

// A name beside target that no one else uses: .vantrel-<process>-<n> with
// the given ending.
std::wstring nameBeside(const std::wstring& target, const wchar_t* ending) {
  static std::atomic<unsigned> counter{0};
  return directoryOf(target) + L"\\.vantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter.fetch_add(1)) + ending;
}

// Creates a new, empty file beside target, open for writing with no
// sharing, under a name no one else uses; fills *tempPath.
FileHandle createTempBeside(const std::wstring& target, std::wstring* tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = nameBeside(target, L".tmp");
    FileHandle file(CreateFileW(tempPath->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return FileHandle();
}

// Puts the file at replacement in place of the existing target; 0 or the
// error. ReplaceFileW hands the target's attributes, permissions (its
// security descriptor), creation time and other streams on to the new
// content. The old content goes to a backup name first, so that a
// failure half-way can put it back; the backup is deleted after.
DWORD replaceExisting(const std::wstring& target, const std::wstring& replacement) {
  const std::wstring backup = nameBeside(target, L".bak");
  // A permission that cannot be handed on does not cost the user the list.
  if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    DeleteFileW(backup.c_str());
    return 0;
  }
  const DWORD error = GetLastError();
  // The old content was moved to the backup name, the new one not into
  // place: put the old one back.
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(backup.c_str(), target.c_str(), 0);
  return error;
}

// Puts the file at replacement in place of target (existing or not),
// waiting out another program's brief hold on either of them.
bool putInPlace(const std::wstring& target, const std::wstring& replacement, bool targetExists,
                const HoldWait& wait) {
  for (;;) {
    DWORD error = 0;
    if (targetExists) {
      error = replaceExisting(target, replacement);
    } else if (!MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      error = GetLastError();
    }
    if (error == 0) return true;
    if (!isHoldError(error) || !wait.pause()) return false;
  }
}

// Writes bytes into a temporary file, flushes it and puts it in place of
// target; the temporary file is removed when any step fails. guard (the
// exclusive open of the existing target, if any) is closed just before
// that, which needs the target free. attributes: the existing target's.
bool replaceFileContent(const std::wstring& target, std::string_view bytes, FileHandle& guard,
                        std::optional<DWORD> attributes, const HoldWait& wait) {
  std::wstring tempPath;
  FileHandle temp = createTempBeside(target, &tempPath);
  if (!temp.valid()) return false;
  bool ok = writeAll(temp.get(), bytes) && FlushFileBuffers(temp.get());
  ok = temp.reset() && ok;
  // ReplaceFileW hands the attributes on by itself on Windows; set here
  // too, so that it holds on any system that does not.
  if (ok && attributes && (*attributes & kKeptAttributes) != 0) {
    ok = SetFileAttributesW(tempPath.c_str(), *attributes & kKeptAttributes) != 0;
  }
  const bool targetExists = guard.valid();
  guard.reset();
  ok = ok && putInPlace(target, tempPath, targetExists, wait);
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
  const std::optional<FileId> id = idOf(file.get());
  std::lock_guard lock(table().mutex);
  return table().handles.add(OpenFile{std::move(file), id});  // 0 and closed when numbers run out
}

void closeFile(FileNumber number) {
  std::optional<OpenFile> file;
  {
    std::lock_guard lock(table().mutex);
    file = table().handles.take(number);
  }
}  // the handle closes here, outside the lock

bool writeWholeFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> target = widePath(path);
  if (!target) return false;
  // First an open of the target itself for writing with no sharing at all:
  // it fails while anyone holds the file, before anything is written. A
  // hold of ours (word.txt held from start-up) fails at once; another
  // program's is waited out for a while. The open is closed again just
  // before the new content is put in place; an open that slips in between
  // without sharing deletion makes that fail (or wait), which leaves the
  // old content intact (one that shares deletion keeps reading the old
  // file).
  const HoldWait wait;
  FileHandle guard;
  std::optional<DWORD> attributes;
  for (;;) {
    const DWORD found = GetFileAttributesW(target->c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
      if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;  // no such folder, a bad name
      break;  // a new file
    }
    // A read-only file is refused as its attribute asks, at once.
    if (found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
    if (heldByUs(*target)) return false;
    guard = FileHandle(CreateFileW(target->c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (guard.valid()) {
      if (!isDiskFile(guard)) return false;  // a device, a pipe
      attributes = found;
      break;
    }
    // Held, or gone meanwhile (look again): either only for a while.
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_NOT_FOUND && !isHoldError(error)) || !wait.pause()) return false;
  }
  return replaceFileContent(*target, bytes, guard, attributes, wait);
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

namespace {

// The folder of the running executable as the system names it.
const std::wstring& moduleDirectory() {
  static const std::wstring directory = [] {
    std::wstring module(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
      if (n == 0) return std::wstring(L".");
      if (n < module.size()) {
        module.resize(n);
        break;
      }
      module.resize(module.size() * 2);  // truncated: try a bigger buffer
    }
    const size_t slash = module.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring(L".");
    return module.substr(0, slash);
  }();
  return directory;
}

}  // namespace

std::string programDirectory() {
  static const std::string directory = win32::toUtf8(moduleDirectory());
  return directory;
}

bool enterProgramDirectory() {
  // The wide name as the system gave it: a folder named in any language
  // is reached, whatever the ANSI code page. A drive's root ("C:") needs
  // its separator, or it would name that drive's current folder.
  std::wstring directory = moduleDirectory();
  if (directory.size() == 2 && directory[1] == L':') directory += L'\\';
  return SetCurrentDirectoryW(directory.c_str()) != 0;
}

char pathSeparator() { return '\\'; }

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // Windows takes '/' as a separator too.
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path.append(name);
}

}  // namespace platform
