/*
 * Builds and shows the Windows open or save dialog from settings kept between uses. The setters
 * turn UTF-8 or GBK input into wide strings. show copies the last chosen path into a fixed buffer,
 * fills OPENFILENAMEW and, on success, stores and returns the new path as UTF-8.
 */
#include "platform/win32/file_dialog_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/win32/window_text_win32.h"

namespace platform::win32 {
namespace {

// Room for a long path; the dialog fails rather than truncating when the
// chosen path does not fit.
constexpr size_t kFileNameCapacity = 32768;

}  // namespace

void FileDialog::setFolder(const std::string& folder) { folder_ = utf8ToWide(folder); }

void FileDialog::setFilter(std::string_view gbkFilter) {
  // "a|b|c|d" becomes "a\0b\0c\0d\0\0", the form the dialog takes.
  filter_ = gbkToWide(gbkFilter);
  for (wchar_t& c : filter_) {
    if (c == L'|') c = L'\0';
  }
  // The first NUL ends the last pattern and the second ends the list, so "Text|*.txt" becomes
  // "Text\0*.txt\0\0".
  filter_.push_back(L'\0');
  filter_.push_back(L'\0');
}

void FileDialog::setDefaultExtension(std::string_view extension) {
  defaultExtension_ = utf8ToWide(extension);
}

DWORD FileDialog::options() {
  return OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
         OFN_HIDEREADONLY;
}

std::optional<std::string> FileDialog::show(HWND owner) {
  std::vector<wchar_t> fileName(kFileNameCapacity, L'\0');
  // At most capacity minus one units are copied, so the zero-filled buffer always keeps a
  // terminating NUL.
  fileName_.copy(fileName.data(), std::min(fileName_.size(), kFileNameCapacity - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // filter_ is empty only before setFilter is first called, and then the dialog gets no filter
  // list.
  dialog.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = fileName.data();
  dialog.nMaxFile = static_cast<DWORD>(fileName.size());
  dialog.lpstrInitialDir = folder_.empty() ? nullptr : folder_.c_str();
  dialog.lpstrDefExt = defaultExtension_.empty() ? nullptr : defaultExtension_.c_str();
  dialog.Flags = options();

  const BOOL chosen =
      kind_ == FileDialogKind::Save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return std::nullopt;
  // Takes the path up to the first NUL and keeps it to offer in the next dialog.
  fileName_ = fileName.data();
  return wideToUtf8(fileName_);
}

}  // namespace platform::win32
