// An in-memory platform::Window for the logic tests: plain Text values for
// the three boxes, the window states it was switched to, and scripted
// answers for message boxes and the file dialog, with a record of what
// each one showed.
//
// Constructed on the UI thread of platform/memory/memory_ui_thread.h, it
// installs itself; its destructor closes the calls onto the UI thread and
// uninstalls it, as the real window does. Every member, the public records
// included, belongs to the UI thread.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform::memory {

class MemoryWindow : public Window {
 public:
  MemoryWindow();
  ~MemoryWindow() override;
  MemoryWindow(const MemoryWindow&) = delete;
  MemoryWindow& operator=(const MemoryWindow&) = delete;

  struct Message {
    text::Text text;
    MessageButtons buttons = MessageButtons::Ok;
  };
  // The dialog's settings at the moment it was shown.
  struct Dialog {
    FileDialogKind kind = FileDialogKind::Open;
    std::string folder;
    text::Text filter;
    std::string defaultExtension;
    std::optional<std::string> offeredPath;  // the last chosen path, if any
  };

  // Scripted answers, used in order. A message box without an answer left
  // answers OK, a dialog without one is cancelled; both count as
  // unexpected.
  std::deque<bool> messageAnswers;
  std::deque<std::optional<std::string>> dialogAnswers;

  // What happened, in order.
  std::vector<WindowState> states;
  std::vector<Message> messages;
  std::vector<Dialog> dialogs;
  int unexpected = 0;

  // The current state (Idle after construction).
  WindowState state() const { return state_; }

  text::Text boxText(Box box) override;
  void replaceBoxText(Box box, std::string_view gbk) override;
  void appendToBox(Box box, std::string_view gbk) override;
  void setWindowState(WindowState state) override;
  bool showMessage(std::string_view gbkMessage, MessageButtons buttons) override;
  void setFileDialogKind(FileDialogKind kind) override;
  void setFileDialogFolder(const std::string& folder) override;
  void setFileDialogFilter(std::string_view gbkFilter) override;
  void setFileDialogDefaultExtension(std::string_view extension) override;
  std::optional<std::string> showFileDialog() override;

 private:
  std::map<Box, text::Text> boxes_;
  WindowState state_ = WindowState::Idle;
  Dialog dialog_;
  std::optional<std::string> lastPath_;
};

}  // namespace platform::memory
