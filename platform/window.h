// The window as the logic sees it: the three edit boxes it reads and
// writes, the state of the six buttons, message boxes and the one file
// dialog (通用对话框1).
//
// A backend (the Qt window on Linux, the native window on Windows, an
// in-memory window in tests) implements Window and installs one instance
// with installWindow. The logic never sees the backend: it calls the
// procedures at the bottom of this header, which may be called from any
// thread. A call made off the UI thread is carried out synchronously by
// the UI thread (platform/ui_thread.h); before a window is installed, and
// after it has been uninstalled or the calls onto the UI thread are closed,
// they do nothing and read the empty text. All texts are GBK; paths are
// UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace platform {

// The edit boxes whose text the logic reads and writes.
enum class Box {
  KeywordList,     // 编辑框2: seeds and collected keywords, CR LF lines
  MustContain,     // 编辑框1: must-contain filter text
  MustNotContain,  // 编辑框3: must-not-contain filter text
};

// Idle: Start and the four list commands enabled, Stop disabled.
// Collecting: only Stop enabled.
enum class WindowState { Idle, Collecting };

enum class MessageButtons { Ok, OkCancel };

enum class FileDialogKind { Open, Save };

// What a backend provides. Every member runs on the UI thread only.
class Window {
 public:
  virtual ~Window() = default;

  // The whole text of the box as GBK bytes.
  virtual text::Text boxText(Box box) = 0;
  // Replaces the whole text; the text counts up to its first NUL byte.
  virtual void replaceBoxText(Box box, std::string_view gbk) = 0;
  // Appends at the very end whatever the user selected, leaves the caret
  // after it and shows it; the user cannot undo it. Never reads the whole
  // text. The text counts up to its first NUL byte.
  virtual void appendToBox(Box box, std::string_view gbk) = 0;
  // Sets 按钮1 to 按钮6, in that order, for the state.
  virtual void setWindowState(WindowState state) = 0;

  // An information box titled "信息：", without owner, blocking the whole
  // interface until closed. True when OK was chosen; closing the box
  // without a button counts as Cancel.
  virtual bool showMessage(std::string_view gbkMessage, MessageButtons buttons) = 0;

  // 通用对话框1. Its settings stay as they were left from one use to the
  // next, and the last chosen path is offered again by the next dialog of
  // either kind. Fixed options: ask before overwriting, the file must
  // exist when opening, the folder must exist.
  virtual void setFileDialogKind(FileDialogKind kind) = 0;
  // The folder shown while no path was chosen before.
  virtual void setFileDialogFolder(const std::string& folder) = 0;
  // GBK "description|pattern|description|pattern..."; several patterns of
  // one entry separated by ";". The first entry is selected.
  virtual void setFileDialogFilter(std::string_view gbkFilter) = 0;
  // Extension without the dot, added to a typed name that has none.
  virtual void setFileDialogDefaultExtension(std::string_view extension) = 0;
  // Shows the dialog and waits: the chosen file's full path, or nullopt
  // when it was cancelled.
  virtual std::optional<std::string> showFileDialog() = 0;
};

// UI thread. Makes window the one the procedures below act on; nullptr
// uninstalls it. The window must stay alive until it is uninstalled.
void installWindow(Window* window);

// ---- The procedures the logic calls; any thread -------------------------

text::Text readBoxText(Box box);
void replaceBoxText(Box box, std::string_view gbk);
void appendToBox(Box box, std::string_view gbk);
void setWindowState(WindowState state);
// False (Cancel) when there is no window.
bool showMessage(std::string_view gbkMessage, MessageButtons buttons = MessageButtons::Ok);
void setFileDialogKind(FileDialogKind kind);
void setFileDialogFolder(const std::string& folder);
void setFileDialogFilter(std::string_view gbkFilter);
void setFileDialogDefaultExtension(std::string_view extension);
// nullopt when there is no window.
std::optional<std::string> showFileDialog();

}  // namespace platform
