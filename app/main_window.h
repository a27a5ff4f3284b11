// MainWindow: the one window of Vantrel, its controls and button states,
// built from the Qt pieces of platform/qt.
//
// The window holds no logic: its six buttons and its two lifecycle events
// call the handlers it is given (platform/window_handlers.h, filled by
// app/window_handlers.h in the composition root, app/exe/main.cpp). It
// implements platform::Window and installs itself while it exists, so the
// logic reaches it only through platform/window.h; when it is destroyed,
// calls onto the UI thread are closed first, so a worker can never reach a
// destroyed control. UI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

#include "platform/window.h"
#include "platform/window_handlers.h"
#include "text/text.h"

class QLineEdit;
class QPushButton;

namespace platform {
class KeywordBox;
}

namespace app {

// The client area; the outer size is 684 x 385 with frame and caption.
inline constexpr int kClientWidth = 676;
inline constexpr int kClientHeight = 351;

class MainWindow : public QWidget, public platform::Window {
 public:
  // Builds every control in the state Idle, centres the window, installs
  // it as the platform::Window, then calls handlers.created.
  explicit MainWindow(platform::WindowHandlers handlers);
  // Calls shuttingDown, closes calls onto the UI thread, uninstalls the
  // window, then calls destroying.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // platform::Window
  text::Text boxText(platform::Box box) override;
  void replaceBoxText(platform::Box box, std::string_view gbk) override;
  void appendToBox(platform::Box box, std::string_view gbk) override;
  void setWindowState(platform::WindowState state) override;
  bool showMessage(std::string_view gbkMessage, platform::MessageButtons buttons) override;
  void setFileDialogKind(platform::FileDialogKind kind) override;
  void setFileDialogFolder(const std::string& folder) override;
  void setFileDialogFilter(std::string_view gbkFilter) override;
  void setFileDialogDefaultExtension(std::string_view extension) override;
  std::optional<std::string> showFileDialog() override;

 private:
  void createButtons();
  void createFilterGroup();
  void centreOnScreen();
  QPushButton* addButton(const char* name, const char* caption, int x, const std::function<void()>& onClick);

  platform::WindowHandlers handlers_;
  QPushButton* buttons_[6] = {};
  platform::KeywordBox* keywordList_ = nullptr;
  QLineEdit* mustContain_ = nullptr;
  QLineEdit* mustNotContain_ = nullptr;
};

}  // namespace app
