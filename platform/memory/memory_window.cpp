/*
 * Stands in for the window with plain data: box texts live in a map, each state change is stored
 * and recorded, and message boxes and the file dialog take their answers from the scripted queues
 * while recording what they showed. Construction installs this window; destruction first closes
 * the UI calls, releasing queued callers with false, then uninstalls it.
 */
#include "platform/memory/memory_window.h"

#include "platform/ui_thread.h"

namespace platform::memory {
namespace {

// With no NUL, find gives npos and substr keeps everything; "ab\0c" becomes "ab".
std::string_view upToNul(std::string_view gbk) { return gbk.substr(0, gbk.find('\0')); }

}  // namespace

MemoryWindow::MemoryWindow() { installWindow(this); }

MemoryWindow::~MemoryWindow() {
  closeUiCalls();
  installWindow(nullptr);
}

// operator[] inserts a default Text for a box never written, so reading works without a prior
// write.
text::Text MemoryWindow::boxText(Box box) { return boxes_[box]; }

void MemoryWindow::replaceBoxText(Box box, std::string_view gbk) {
  boxes_[box] = text::Text(upToNul(gbk));
}

void MemoryWindow::appendToBox(Box box, std::string_view gbk) { boxes_[box] += upToNul(gbk); }

void MemoryWindow::setWindowState(WindowState state) {
  state_ = state;
  states.push_back(state);
}

bool MemoryWindow::showMessage(std::string_view gbkMessage, MessageButtons buttons) {
  // Recorded before the answer is taken, so unanswered messages still appear in the record.
  messages.push_back(Message{text::Text(gbkMessage), buttons});
  if (messageAnswers.empty()) {
    ++unexpected;
    return true;
  }
  const bool answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

void MemoryWindow::setFileDialogKind(FileDialogKind kind) { dialog_.kind = kind; }

void MemoryWindow::setFileDialogFolder(const std::string& folder) { dialog_.folder = folder; }

void MemoryWindow::setFileDialogFilter(std::string_view gbkFilter) {
  dialog_.filter = text::Text(gbkFilter);
}

void MemoryWindow::setFileDialogDefaultExtension(std::string_view extension) {
  dialog_.defaultExtension = std::string(extension);
}

std::optional<std::string> MemoryWindow::showFileDialog() {
  // The offered path is snapshotted into the record; a cancelled dialog (nullopt) leaves lastPath_
  // as before.
  dialog_.offeredPath = lastPath_;
  dialogs.push_back(dialog_);
  if (dialogAnswers.empty()) {
    ++unexpected;
    return std::nullopt;
  }
  std::optional<std::string> answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  if (answer) lastPath_ = answer;
  return answer;
}

}  // namespace platform::memory
