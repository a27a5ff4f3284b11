#include "platform/win32/window_win32.h"

#include "platform/ui_thread.h"
#include "platform/win32/message_box_win32.h"
#include "platform/win32/window_ids_win32.h"
#include "platform/win32/window_text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kCaption[] = L"Vantrel";
// A fixed frame with system menu and close button, no minimise or
// maximise button. Not WS_CLIPCHILDREN: the group box paints only its
// frame and caption, so the window must paint the dialog colour under it.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// "机械" CR LF in GBK: the first seed of a fresh list.
constexpr char kInitialKeywordList[] = "\xBB\xFA\xD0\xB5\r\n";

// Places inside 分组框1 are relative to its top-left corner.
constexpr int kGroupX = 504;
constexpr int kGroupY = 8;

struct ButtonPlace {
  int id;
  const wchar_t* caption;
  int x;
};
constexpr ButtonPlace kButtons[] = {
    {kButton1, L"开始采集", 14}, {kButton2, L"停止采集", 96}, {kButton3, L"去重复", 178},
    {kButton4, L"保存", 260},     {kButton5, L"导入", 342},     {kButton6, L"导出", 424},
};

void call(const std::function<void()>& handler) {
  if (handler) handler();
}

void registerWindowClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered
}

// Pixels per logical inch of the screen, once the process is DPI aware
// (the manifest says so; the call covers a build without it).
int systemDpi() {
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

void replaceLineEditText(HWND edit, std::string_view gbk) {
  SetWindowTextW(edit, gbkToWide(gbk).c_str());
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

std::string lineEditText(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(edit, wide.data(), length + 1);
  wide.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return wideToGbk(wide);
}

void appendToLineEdit(HWND edit, std::string_view gbk) {
  const std::wstring wide = gbkToWide(gbk);
  if (wide.empty()) return;
  const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

}  // namespace

MainWindow::MainWindow(WindowHandlers handlers, WindowTexts texts)
    : handlers_(std::move(handlers)), dpi_(systemDpi()), font_(std::make_unique<UiFont>(dpi_)) {
  registerWindowClass(windowProc);
  const int width = MulDiv(kOuterWidth, dpi_, 96);
  const int height = MulDiv(kOuterHeight, dpi_, 96);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  window_ = CreateWindowExW(0, kMainWindowClass, kCaption, kFrameStyle, x, y, width, height,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) return;
  createControls(texts);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  call(handlers_.created);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

RECT MainWindow::scaled(int x, int y, int width, int height) const {
  const int left = MulDiv(x, dpi_, 96);
  const int top = MulDiv(y, dpi_, 96);
  return RECT{left, top, left + MulDiv(width, dpi_, 96), top + MulDiv(height, dpi_, 96)};
}

HWND MainWindow::addControl(int id, const wchar_t* windowClass, const std::wstring& text,
                            DWORD style, DWORD extendedStyle, RECT place) {
  HWND control = CreateWindowExW(extendedStyle, windowClass, text.c_str(), kChild | style,
                                 place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_->handle()), FALSE);
  return control;
}

void MainWindow::createControls(const WindowTexts& texts) {
  for (const ButtonPlace& button : kButtons) {
    // Stop starts disabled: the window opens in the state Idle.
    const DWORD disabled = button.id == kButton2 ? WS_DISABLED : 0;
    addControl(button.id, L"BUTTON", button.caption, BS_PUSHBUTTON | WS_TABSTOP | disabled, 0,
               scaled(button.x, 14, 72, 24));
  }
  keywordList_ = std::make_unique<KeywordEdit>(window_, kEdit2, scaled(10, 47, 488, 281),
                                               font_->handle());
  keywordList_->setGbkText(kInitialKeywordList);

  // The group's controls are children of the window, offset by the
  // group's corner. The group box comes last, at the bottom of the
  // z-order, and clips the controls above it out of its painting.
  const auto inGroup = [this](int x, int y, int width, int height) {
    return scaled(kGroupX + x, kGroupY + y, width, height);
  };
  addControl(kLabel2, L"STATIC", L"关键词必须包含：(优先)", SS_LEFT | SS_NOPREFIX, 0,
             inGroup(11, 17, 133, 23));
  addControl(kEdit1, L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
             inGroup(11, 43, 141, 20));
  addControl(kLabel3, L"STATIC", L"关键词不得包含：", SS_LEFT | SS_NOPREFIX, 0,
             inGroup(11, 71, 109, 23));
  addControl(kEdit3, L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
             inGroup(11, 97, 141, 20));
  addControl(kEdit4, L"EDIT", utf8ToWide(texts.information),
             ES_LEFT | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 0,
             inGroup(11, 128, 142, 176));
  addControl(kGroup1, L"BUTTON", L"过滤条件", BS_GROUPBOX | WS_CLIPSIBLINGS, 0,
             scaled(kGroupX, kGroupY, 168, 320));

  addControl(kLabel1, L"STATIC", utf8ToWide(texts.credit), SS_LEFT | SS_NOPREFIX, 0,
             scaled(9, 332, 663, 19));
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    // Messages of the creation itself arrive before CreateWindowExW returns.
    static_cast<MainWindow*>(creation->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) onCommand(LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels, the group box and the read-only 编辑框4 sit on the dialog
      // colour; only 标签1 is blue.
      auto* dc = reinterpret_cast<HDC>(wParam);
      const bool credit = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kLabel1;
      SetTextColor(dc, credit ? RGB(0, 0, 255) : RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT: {
      auto* dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_TIMER:
      if (wParam == KeywordEdit::timerId() && keywordList_) keywordList_->onTimer();
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MainWindow::onCommand(int id) {
  switch (id) {
    case kButton1: call(handlers_.startCollection); break;
    case kButton2: call(handlers_.stopCollection); break;
    case kButton3: call(handlers_.deduplicateList); break;
    case kButton4: call(handlers_.saveList); break;
    case kButton5: call(handlers_.importList); break;
    case kButton6: call(handlers_.exportList); break;
    default: break;
  }
}

void MainWindow::onDestroy() {
  KillTimer(window_, KeywordEdit::timerId());
  call(handlers_.shuttingDown);
  // From here on a worker's call onto the UI thread returns false unrun,
  // also one that is waiting now: nothing can reach the controls.
  closeUiCalls();
  call(handlers_.destroying);
}

HWND MainWindow::lineEdit(Box box) const {
  return GetDlgItem(window_, box == Box::MustContain ? kEdit1 : kEdit3);
}

text::Text MainWindow::boxText(Box box) {
  if (window_ == nullptr) return {};
  if (box == Box::KeywordList) return keywordList_->gbkText();
  return lineEditText(lineEdit(box));
}

void MainWindow::replaceBoxText(Box box, std::string_view gbk) {
  if (window_ == nullptr) return;
  if (box == Box::KeywordList) {
    keywordList_->setGbkText(gbk);
  } else {
    replaceLineEditText(lineEdit(box), gbk);
  }
}

void MainWindow::appendToBox(Box box, std::string_view gbk) {
  if (window_ == nullptr) return;
  if (box == Box::KeywordList) {
    keywordList_->appendGbk(gbk);
  } else {
    appendToLineEdit(lineEdit(box), gbk);
  }
}

void MainWindow::setWindowState(WindowState state) {
  if (window_ == nullptr) return;
  const bool idle = state == WindowState::Idle;
  // 按钮1 to 按钮6 in order: only Stop is the other way round.
  for (const ButtonPlace& button : kButtons) {
    const bool enabled = button.id == kButton2 ? !idle : idle;
    EnableWindow(GetDlgItem(window_, button.id), enabled ? TRUE : FALSE);
  }
}

bool MainWindow::showMessage(std::string_view gbkMessage, MessageButtons buttons) {
  // A command's message comes after its list is complete in the control.
  if (keywordList_) keywordList_->flush();
  return showMessageBox(gbkMessage, buttons);
}

void MainWindow::setFileDialogKind(FileDialogKind kind) { fileDialog_.setKind(kind); }

void MainWindow::setFileDialogFolder(const std::string& folder) { fileDialog_.setFolder(folder); }

void MainWindow::setFileDialogFilter(std::string_view gbkFilter) {
  fileDialog_.setFilter(gbkFilter);
}

void MainWindow::setFileDialogDefaultExtension(std::string_view extension) {
  fileDialog_.setDefaultExtension(extension);
}

std::optional<std::string> MainWindow::showFileDialog() { return fileDialog_.show(window_); }

}  // namespace platform::win32
