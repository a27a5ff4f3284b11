// The main window on Windows, built from native controls: the Window the
// logic acts on (platform/window.h), with every control of the window's
// definition at its place.
//
// Size and DPI: the window is sized from its client area (676 x 351 at
// 96 DPI), never from an outer size, since frames differ between Windows
// versions, themes and DPI. Places, sizes and the font scale with the DPI
// of the monitor the window is on; the process is per-monitor DPI aware
// (the manifest asks for it, the window asks again when it was left out),
// and a move to a monitor of another DPI (WM_DPICHANGED) lays the window
// out again.
//
// Keyboard: as in a dialog. Tab and Shift+Tab move through the controls
// in their order (the enabled buttons, the keyword list, the two filter
// boxes, the note); Space and Enter press the focused button; Enter in
// the keyword list starts a new line; Ctrl+A
// selects all in every edit box; the keyword list has the focus at start,
// and the focus comes back where it was after a message box, a file
// dialog or a switch to another program. The message loop hands every
// message to dispatchUiMessage (platform/win32/ui_thread_win32.h), which
// gives the window's keys to handleWindowKey first.
//
// Names for screen readers: every edit box is named by the label created
// right before it (Microsoft Active Accessibility names an EDIT by the
// label before it). 编辑框1 and 编辑框3 by their visible captions, the
// keyword list and the note by hidden labels with their short names; the
// two short names are also set as their accessible names explicitly
// (dynamic annotation), which Windows' screen readers read first.
//
// The window holds no logic: its six buttons and its lifecycle events call
// the handlers it is given (platform/window_handlers.h). Destroying it
// (the user closing it, or the destructor) calls shuttingDown, closes the
// calls onto the UI thread, then calls destroying; ending the message loop
// is the handlers' business. UI thread only; the UI thread must have
// called initUiThread().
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

struct IAccPropServices;

namespace platform::win32 {

// The texts the program chooses, as UTF-8.
struct WindowTexts {
  std::string information;  // 编辑框4, lines separated by CR LF
  std::string credit;       // 标签1
  std::string mustContainCaption;     // 标签2, the name of 编辑框1
  std::string mustNotContainCaption;  // 标签3, the name of 编辑框3
  std::string keywordListName = {};   // the name of 编辑框2
  std::string informationName = {};   // the name of 编辑框4
};

// The client area at 96 DPI: room for every control (分组框1 and 标签1
// end at x 672, 标签1 at y 351).
inline constexpr int kClientWidth = 676;
inline constexpr int kClientHeight = 351;

class MainWindow final : public Window {
 public:
  // Builds and shows the window, centred on the primary monitor's work
  // area, in the state Idle, with the focus in the keyword list; then
  // calls handlers.created.
  MainWindow(WindowHandlers handlers, WindowTexts texts);
  // Destroys the window if the user has not closed it yet.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Null once the window has been destroyed.
  HWND handle() const { return window_; }
  // Pixels per logical inch the window is laid out for now.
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
  friend bool handleWindowKey(MSG& message);

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void createControls(const WindowTexts& texts);
  HWND addControl(int id, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                  DWORD extendedStyle);
  // Every control at its place for dpi_.
  void placeControls();
  // Resizes the window so that its client area is exactly the one for
  // dpi_, whatever frame it has; centred on `area` when given, else its
  // top-left corner stays.
  void fitClientArea(const RECT* area);
  void onDpiChanged(int dpi, const RECT& suggested);
  void onCommand(int id);
  void onDestroy();
  HWND lineEdit(Box box) const;
  // Focus: moving it with Tab, keeping it over a modal box or a switch to
  // another window.
  void moveFocus(bool backwards);
  void focusControl(HWND control);
  void rememberFocus();
  void restoreFocus();
  void nameForScreenReaders(const WindowTexts& texts);

  WindowHandlers handlers_;
  bool comInitialised_ = false;
  int dpi_ = 96;
  std::unique_ptr<UiFont> font_;
  HWND window_ = nullptr;
  std::unique_ptr<KeywordEdit> keywordList_;
  HWND focus_ = nullptr;  // the control to give the focus back to
  IAccPropServices* names_ = nullptr;  // owned reference, null when unavailable
  FileDialog fileDialog_;
};

// Handles a key of the main window the way a dialog does (Tab, Shift+Tab,
// Ctrl+A, Escape ignored; Space and Enter press the focused button). True
// when the message was
// handled and must not be dispatched; false for every other message.
bool handleWindowKey(MSG& message);

}  // namespace platform::win32
