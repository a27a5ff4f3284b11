// 通用对话框1 on Windows: one GetOpenFileNameW / GetSaveFileNameW state
// kept from one use to the next.
//
// Kind, initial folder, filter and default extension stay as last set; the
// last chosen path is offered again in the file-name field of the next
// dialog of either kind (empty before the first choice). Fixed options:
// ask before overwriting, the file must exist when opening, the folder
// must exist. The dialog is left free to change the current directory,
// as the program's files are all reached by full paths.
// UI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace platform::win32 {

class FileDialog {
 public:
  void setKind(FileDialogKind kind) { kind_ = kind; }
  // UTF-8 folder shown while no path was chosen before.
  void setFolder(const std::string& folder);
  // GBK "description|pattern|description|pattern..."; the first entry is
  // selected.
  void setFilter(std::string_view gbkFilter);
  // Without the dot; added to a typed name that has none. Empty: none.
  void setDefaultExtension(std::string_view extension);

  // Shows the dialog, owned by owner (may be null), and waits: the chosen
  // path as UTF-8, or nullopt when it was cancelled or failed.
  std::optional<std::string> show(HWND owner);

  // The options every dialog is shown with.
  static DWORD options();

 private:
  FileDialogKind kind_ = FileDialogKind::Open;
  std::wstring folder_;
  std::wstring filter_;  // double-NUL list, built by setFilter
  std::wstring defaultExtension_;
  std::wstring fileName_;  // the last chosen path
};

}  // namespace platform::win32
