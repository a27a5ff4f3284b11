// The main window on Windows, built from native controls: the Window the
// logic acts on (platform/window.h), with every control of the window's
// definition at its place, scaled with the system DPI.
//
// The window holds no logic: its six buttons and its lifecycle events call
// the handlers it is given (platform/window_handlers.h). Destroying it
// (the user closing it, or the destructor) calls shuttingDown, closes the calls onto the UI thread, then
// calls destroying; ending the message loop is the handlers' business.
// UI thread only; the UI thread must have called initUiThread().
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/file_dialog_win32.h"
#include "platform/win32/keyword_edit_win32.h"
#include "platform/win32/window_font_win32.h"
#include "platform/window.h"
#include "platform/window_handlers.h"

namespace platform::win32 {

// The wording the implementer chooses, as UTF-8.
struct WindowTexts {
  std::string information;  // 编辑框4, lines separated by CR LF
  std::string credit;       // 标签1
};

// The outer size of the window at 96 DPI, frame and caption included.
inline constexpr int kOuterWidth = 684;
inline constexpr int kOuterHeight = 385;

class MainWindow final : public Window {
 public:
  // Builds and shows the window, centred, in the state Idle, then calls
  // handlers.created.
  MainWindow(WindowHandlers handlers, WindowTexts texts);
  // Destroys the window if the user has not closed it yet.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Null once the window has been destroyed.
  HWND handle() const { return window_; }
  // Pixels per logical inch the window was laid out for.
  int dpi() const { return dpi_; }
  // The face the controls' font was asked for.
  const std::wstring& fontFace() const { return font_->face(); }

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
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(const WindowTexts& texts);
  HWND addControl(int id, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                  DWORD extendedStyle, RECT place);
  RECT scaled(int x, int y, int width, int height) const;
  void onCommand(int id);
  void onDestroy();
  HWND lineEdit(Box box) const;

  WindowHandlers handlers_;
  int dpi_ = 96;
  std::unique_ptr<UiFont> font_;
  HWND window_ = nullptr;
  std::unique_ptr<KeywordEdit> keywordList_;
  FileDialog fileDialog_;
};

}  // namespace platform::win32
