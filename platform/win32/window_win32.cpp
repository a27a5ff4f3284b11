#include "platform/win32/window_win32.h"

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <utility>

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
constexpr DWORD kFrameExStyle = 0;
constexpr DWORD kVisible = WS_VISIBLE;
// "机械" CR LF in GBK: the first seed of a fresh list.
constexpr char kInitialKeywordList[] = "\xBB\xFA\xD0\xB5\r\n";

// The DPI the places below are given for.
constexpr int kBaseDpi = 96;

// Places inside 分组框1 are relative to its top-left corner.
constexpr int kGroupX = 504;
constexpr int kGroupY = 8;

struct ButtonCaption {
  int id;
  const wchar_t* caption;
};
constexpr ButtonCaption kButtons[] = {
    {kButton1, L"开始采集"}, {kButton2, L"停止采集"}, {kButton3, L"去重复"},
    {kButton4, L"保存"},     {kButton5, L"导入"},     {kButton6, L"导出"},
};

// Every control's place in the client area at 96 DPI. A hidden name label
// shares its box's place.
struct Place {
  int id;
  int x, y, width, height;
};
constexpr Place kPlaces[] = {
    {kButton1, 14, 14, 72, 24},
    {kButton2, 96, 14, 72, 24},
    {kButton3, 178, 14, 72, 24},
    {kButton4, 260, 14, 72, 24},
    {kButton5, 342, 14, 72, 24},
    {kButton6, 424, 14, 72, 24},
    {kEdit2NameLabel, 10, 47, 488, 281},
    {kEdit2, 10, 47, 488, 281},
    {kGroup1, kGroupX, kGroupY, 168, 320},
    {kLabel2, kGroupX + 11, kGroupY + 17, 133, 23},
    {kEdit1, kGroupX + 11, kGroupY + 43, 141, 20},
    {kLabel3, kGroupX + 11, kGroupY + 71, 109, 23},
    {kEdit3, kGroupX + 11, kGroupY + 97, 141, 20},
    {kEdit4NameLabel, kGroupX + 11, kGroupY + 128, 142, 176},
    {kEdit4, kGroupX + 11, kGroupY + 128, 142, 176},
    {kLabel1, 9, 332, 663, 19},
};

// The class and interface of the accessibility annotation service and the
// property of a name, as oleacc.h gives them; spelt out so that no import
// library is needed (the service comes through COM).
constexpr GUID kAccPropServicesClass{
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface{
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kAccNameProperty{
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr int kAnnotatedBoxes[] = {kEdit2, kEdit4};

int scale(int value, int dpi) { return MulDiv(value, dpi, kBaseDpi); }

RECT placeOf(int id, int dpi) {
  for (const Place& place : kPlaces) {
    if (place.id == id) {
      // The edges scale, not the sizes: a control that ends at the edge
      // of the client area still does after rounding.
      return RECT{scale(place.x, dpi), scale(place.y, dpi), scale(place.x + place.width, dpi),
                  scale(place.y + place.height, dpi)};
    }
  }
  return RECT{};
}

void call(const std::function<void()>& handler) {
  if (handler) handler();
}

void registerWindowClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The program's icon (resource 1 of vantrel.exe), else the system's.
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
  if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered
}

// --- DPI -----------------------------------------------------------------
// The per-monitor calls came with Windows 8.1 (shcore.dll) and Windows 10;
// they are looked up at run time so that the program still starts on
// Windows 7, where the system DPI is the only one.

// Sets `function` to the entry point `name` of a system DLL, or null.
template <typename Function>
void lookUp(Function& function, const wchar_t* module, const char* name) {
  HMODULE loaded = GetModuleHandleW(module);
  if (loaded == nullptr) loaded = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  function = loaded == nullptr ? nullptr
                               : reinterpret_cast<Function>(
                                     reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

struct DpiFunctions {
  DpiFunctions() {
    lookUp(dpiForWindow, L"user32.dll", "GetDpiForWindow");
    lookUp(adjustWindowRectExForDpi, L"user32.dll", "AdjustWindowRectExForDpi");
    lookUp(setProcessDpiAwarenessContext, L"user32.dll", "SetProcessDpiAwarenessContext");
    lookUp(dpiForMonitor, L"shcore.dll", "GetDpiForMonitor");
    lookUp(setProcessDpiAwareness, L"shcore.dll", "SetProcessDpiAwareness");
  }
  // Windows 10 1607 and later.
  UINT(WINAPI* dpiForWindow)(HWND);
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT);
  // Windows 10 1703 and later.
  BOOL(WINAPI* setProcessDpiAwarenessContext)(DPI_AWARENESS_CONTEXT);
  // Windows 8.1 and later (shcore.dll).
  HRESULT(WINAPI* dpiForMonitor)(HMONITOR, int, UINT*, UINT*);
  HRESULT(WINAPI* setProcessDpiAwareness)(int);
};

const DpiFunctions& dpiFunctions() {
  static const DpiFunctions functions;
  return functions;
}

// The manifest makes the process per-monitor aware; a build without it
// asks here for the best the system has. An awareness already set stays.
void becomeDpiAware() {
  if (IsProcessDPIAware()) return;
  const DpiFunctions& functions = dpiFunctions();
  if (functions.setProcessDpiAwarenessContext != nullptr &&
      (functions.setProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
       functions.setProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))) {
    return;
  }
  constexpr int kPerMonitorAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
  if (functions.setProcessDpiAwareness != nullptr &&
      SUCCEEDED(functions.setProcessDpiAwareness(kPerMonitorAware))) {
    return;
  }
  SetProcessDPIAware();
}

int systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

int monitorDpi(HMONITOR monitor) {
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT x = 0;
  UINT y = 0;
  const auto dpiForMonitor = dpiFunctions().dpiForMonitor;
  if (dpiForMonitor != nullptr && SUCCEEDED(dpiForMonitor(monitor, kEffectiveDpi, &x, &y)) &&
      y > 0) {
    return static_cast<int>(y);
  }
  return systemDpi();
}

int windowDpi(HWND window) {
  const auto dpiForWindow = dpiFunctions().dpiForWindow;
  const UINT dpi = dpiForWindow != nullptr ? dpiForWindow(window) : 0;
  if (dpi > 0) return static_cast<int>(dpi);
  return monitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

// The outer size that leaves the client area for dpi, as the system
// computes frames for that DPI. fitClientArea corrects it from the frame
// the window really has.
SIZE outerSize(int dpi) {
  RECT rect{0, 0, scale(kClientWidth, dpi), scale(kClientHeight, dpi)};
  const auto adjustForDpi = dpiFunctions().adjustWindowRectExForDpi;
  if (adjustForDpi == nullptr ||
      !adjustForDpi(&rect, kFrameStyle, FALSE, kFrameExStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&rect, kFrameStyle, FALSE, kFrameExStyle);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// --- Text boxes ------------------------------------------------------------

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

bool hasClass(HWND window, const wchar_t* name) {
  wchar_t found[32] = {};
  return GetClassNameW(window, found, 32) > 0 && _wcsicmp(found, name) == 0;
}

bool isPushButton(HWND control) {
  if (!hasClass(control, L"Button")) return false;
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The main window of this thread that `window` is, or null.
MainWindow* mainWindowOf(HWND window) {
  if (window == nullptr || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() ||
      !hasClass(window, kMainWindowClass)) {
    return nullptr;
  }
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

MainWindow::MainWindow(WindowHandlers handlers, WindowTexts texts)
    : handlers_(std::move(handlers)) {
  becomeDpiAware();
  // COM for the accessible names and the shell's dialogs; a thread that
  // has COM already keeps it as it is.
  comInitialised_ =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  registerWindowClass(windowProc);

  // The window opens centred on the primary monitor, laid out for its DPI.
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
  dpi_ = monitorDpi(monitor);
  const SIZE size = outerSize(dpi_);
  window_ = CreateWindowExW(kFrameExStyle, kMainWindowClass, kCaption, kFrameStyle,
                            work.left + (work.right - work.left - size.cx) / 2,
                            work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // The window's own DPI, should the system see it otherwise.
  if (window_ != nullptr) dpi_ = windowDpi(window_);
  font_ = std::make_unique<UiFont>(dpi_);
  if (window_ == nullptr) return;
  createControls(texts);
  fitClientArea(&work);
  nameForScreenReaders(texts);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  restoreFocus();
  call(handlers_.created);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (names_ != nullptr) names_->Release();
  if (comInitialised_) CoUninitialize();
}

HWND MainWindow::addControl(int id, const wchar_t* windowClass, const std::wstring& text,
                            DWORD style, DWORD extendedStyle) {
  const RECT place = placeOf(id, dpi_);
  HWND control = CreateWindowExW(extendedStyle, windowClass, text.c_str(), WS_CHILD | style,
                                 place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_->handle()), FALSE);
  return control;
}

void MainWindow::createControls(const WindowTexts& texts) {
  // The order of creation is the z-order, the order of Tab, and the order
  // in which a screen reader finds the label of a box: right before it.
  // WS_GROUP starts a group for the arrow keys: the six buttons are one.
  for (const ButtonCaption& button : kButtons) {
    // Stop starts disabled: the window opens in the state Idle.
    const DWORD disabled = button.id == kButton2 ? WS_DISABLED : 0;
    const DWORD group = button.id == kButton1 ? WS_GROUP : 0;
    addControl(button.id, L"BUTTON", button.caption,
               kVisible | BS_PUSHBUTTON | WS_TABSTOP | group | disabled, 0);
  }
  addControl(kEdit2NameLabel, L"STATIC", utf8ToWide(texts.keywordListName),
             SS_LEFT | SS_NOPREFIX | WS_GROUP, 0);
  keywordList_ = std::make_unique<KeywordEdit>(window_, kEdit2, placeOf(kEdit2, dpi_),
                                               font_->handle());
  HWND list = keywordList_->handle();
  SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | WS_GROUP);
  keywordList_->setGbkText(kInitialKeywordList);

  // The group's controls are children of the window, offset by the
  // group's corner. The group box comes after them, below them in the
  // z-order, and clips them out of its painting.
  addControl(kLabel2, L"STATIC", utf8ToWide(texts.mustContainCaption),
             kVisible | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0);
  addControl(kEdit1, L"EDIT", L"", kVisible | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
             WS_EX_CLIENTEDGE);
  addControl(kLabel3, L"STATIC", utf8ToWide(texts.mustNotContainCaption),
             kVisible | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0);
  addControl(kEdit3, L"EDIT", L"", kVisible | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
             WS_EX_CLIENTEDGE);
  addControl(kEdit4NameLabel, L"STATIC", utf8ToWide(texts.informationName),
             SS_LEFT | SS_NOPREFIX | WS_GROUP, 0);
  addControl(kEdit4, L"EDIT", utf8ToWide(texts.information),
             kVisible | ES_LEFT | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL |
                 WS_TABSTOP | WS_GROUP,
             0);
  addControl(kGroup1, L"BUTTON", L"过滤条件",
             kVisible | BS_GROUPBOX | WS_CLIPSIBLINGS | WS_GROUP, 0);

  addControl(kLabel1, L"STATIC", utf8ToWide(texts.credit),
             kVisible | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0);
}

void MainWindow::placeControls() {
  for (const Place& place : kPlaces) {
    const RECT rect = placeOf(place.id, dpi_);
    SetWindowPos(GetDlgItem(window_, place.id), nullptr, rect.left, rect.top,
                 rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void MainWindow::fitClientArea(const RECT* area) {
  RECT outer;
  RECT client;
  if (!GetWindowRect(window_, &outer) || !GetClientRect(window_, &client)) return;
  // The frame as the system really drew it around the client area.
  const int width = scale(kClientWidth, dpi_) + (outer.right - outer.left) - client.right;
  const int height = scale(kClientHeight, dpi_) + (outer.bottom - outer.top) - client.bottom;
  int x = outer.left;
  int y = outer.top;
  if (area != nullptr) {
    // Centred; a window larger than the area keeps its caption and its
    // left edge inside it.
    x = area->left + (area->right - area->left - width) / 2;
    y = area->top + (area->bottom - area->top - height) / 2;
    if (x < area->left) x = area->left;
    if (y < area->top) y = area->top;
  }
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::onDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  auto font = std::make_unique<UiFont>(dpi_);
  for (const Place& place : kPlaces) {
    SendMessageW(GetDlgItem(window_, place.id), WM_SETFONT,
                 reinterpret_cast<WPARAM>(font->handle()), FALSE);
  }
  // No control uses the old font any more.
  font_ = std::move(font);
  placeControls();
  // The system's suggestion keeps the window on the monitor it moved to;
  // its size already leaves the exact client area when the system asked
  // WM_GETDPISCALEDSIZE first (Windows 10 1703 and later).
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  fitClientArea(nullptr);
  InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::nameForScreenReaders(const WindowTexts& texts) {
  // The hidden labels before the two boxes name them already; the
  // annotation makes it certain where a screen reader looks there first.
  // Without the service (before Windows 7, or Wine) the labels remain.
  void* services = nullptr;
  if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                              kAccPropServicesInterface, &services)) ||
      services == nullptr) {
    return;
  }
  names_ = static_cast<IAccPropServices*>(services);
  const std::pair<int, const std::string*> names[] = {{kEdit2, &texts.keywordListName},
                                                      {kEdit4, &texts.informationName}};
  for (const auto& [id, name] : names) {
    if (name->empty()) continue;
    names_->SetHwndPropStr(GetDlgItem(window_, id), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                           kAccNameProperty, utf8ToWide(*name).c_str());
  }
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
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        rememberFocus();
      } else if (HIWORD(wParam) == 0) {  // not minimised
        restoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      restoreFocus();
      return 0;
    case WM_NEXTDLGCTL:
      // A multi-line EDIT asks its parent this on Tab, as in a dialog.
      if (LOWORD(lParam) != 0) {
        focusControl(reinterpret_cast<HWND>(wParam));
      } else {
        moveFocus(wParam != 0);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      // The system keeps a window within the screen's size unless told
      // otherwise; at a high DPI on a small screen the client area must
      // still hold every control. Twice the computed size leaves room for
      // whatever frame the system really draws.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE size = outerSize(dpi_);
      limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, 2 * size.cx);
      limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, 2 * size.cy);
      return 0;
    }
    case WM_GETDPISCALEDSIZE: {
      // The exact size for the new DPI, so that WM_DPICHANGED suggests it.
      *reinterpret_cast<SIZE*>(lParam) = outerSize(static_cast<int>(LOWORD(wParam)));
      return TRUE;
    }
    case WM_DPICHANGED:
      onDpiChanged(static_cast<int>(LOWORD(wParam)), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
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
  if (names_ != nullptr) {
    for (int id : kAnnotatedBoxes) {
      names_->ClearHwndProps(GetDlgItem(window_, id), static_cast<DWORD>(OBJID_CLIENT),
                             CHILDID_SELF, &kAccNameProperty, 1);
    }
    names_->Release();
    names_ = nullptr;
  }
  call(handlers_.shuttingDown);
  // From here on a worker's call onto the UI thread returns false unrun,
  // also one that is waiting now: nothing can reach the controls.
  closeUiCalls();
  call(handlers_.destroying);
}

// --- Focus -----------------------------------------------------------------

void MainWindow::moveFocus(bool backwards) {
  HWND from = GetFocus();
  if (from != nullptr && !IsChild(window_, from)) return;
  HWND next = GetNextDlgTabItem(window_, from, backwards ? TRUE : FALSE);
  if (next != nullptr) focusControl(next);
}

void MainWindow::focusControl(HWND control) {
  if (control == nullptr || !IsChild(window_, control)) return;
  SetFocus(control);
  focus_ = control;
  // A filter box is selected whole when Tab comes to it, as in a dialog.
  // The keyword list and the note keep their caret: one key after Tab
  // must not replace the whole list.
  const int id = GetDlgCtrlID(control);
  if (id == kEdit1 || id == kEdit3) SendMessageW(control, EM_SETSEL, 0, -1);
}

void MainWindow::rememberFocus() {
  HWND focused = GetFocus();
  if (focused != nullptr && IsChild(window_, focused)) focus_ = focused;
}

void MainWindow::restoreFocus() {
  if (window_ == nullptr || !keywordList_) return;
  HWND target = focus_;
  if (target == nullptr || !IsChild(window_, target) || !IsWindowEnabled(target) ||
      !IsWindowVisible(target)) {
    target = keywordList_->handle();
  }
  SetFocus(target);
}

bool handleWindowKey(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || message.hwnd == nullptr) {
    return false;
  }
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  // Only the main window's keys: message boxes and file dialogs run loops
  // of their own.
  MainWindow* self = mainWindowOf(root);
  if (self == nullptr) return false;
  if (message.message == WM_KEYDOWN) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    switch (message.wParam) {
      case VK_TAB:
        self->moveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
      case VK_ESCAPE:
        // Nothing to cancel; and a multi-line EDIT in a dialog closes its
        // parent on Escape.
        return true;
      case VK_RETURN:
        // Enter presses the focused button, as in a dialog. In the
        // keyword list it starts a new line (the box wants Enter).
        if (isPushButton(message.hwnd)) {
          if (IsWindowEnabled(message.hwnd)) {
            SendMessageW(root, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(message.hwnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(message.hwnd));
          }
          return true;
        }
        break;
      case 'A':
        // Select all; not every EDIT does it itself (Wine's does not).
        if (control && !alt && hasClass(message.hwnd, L"Edit")) {
          SendMessageW(message.hwnd, EM_SETSEL, 0, -1);
          return true;
        }
        break;
      default:
        break;
    }
  }
  return IsDialogMessageW(root, &message) != FALSE;
}

// --- The Window the logic acts on -------------------------------------------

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
  HWND focused = GetFocus();
  // 按钮1 to 按钮6 in order: only Stop is the other way round.
  for (const ButtonCaption& button : kButtons) {
    const bool enabled = button.id == kButton2 ? !idle : idle;
    EnableWindow(GetDlgItem(window_, button.id), enabled ? TRUE : FALSE);
  }
  // A button pressed from the keyboard may just have been disabled; the
  // focus goes to the one that undoes it (Start <-> Stop) rather than
  // nowhere.
  if (focused != nullptr && IsChild(window_, focused) && !IsWindowEnabled(focused)) {
    focusControl(GetDlgItem(window_, idle ? kButton1 : kButton2));
  }
}

bool MainWindow::showMessage(std::string_view gbkMessage, MessageButtons buttons) {
  // A command's message comes after its list is complete in the control.
  if (keywordList_) keywordList_->flush();
  rememberFocus();
  const bool ok = showMessageBox(gbkMessage, buttons);
  if (window_ != nullptr && IsWindowEnabled(window_)) restoreFocus();
  return ok;
}

void MainWindow::setFileDialogKind(FileDialogKind kind) { fileDialog_.setKind(kind); }

void MainWindow::setFileDialogFolder(const std::string& folder) { fileDialog_.setFolder(folder); }

void MainWindow::setFileDialogFilter(std::string_view gbkFilter) {
  fileDialog_.setFilter(gbkFilter);
}

void MainWindow::setFileDialogDefaultExtension(std::string_view extension) {
  fileDialog_.setDefaultExtension(extension);
}

std::optional<std::string> MainWindow::showFileDialog() {
  rememberFocus();
  std::optional<std::string> path = fileDialog_.show(window_);
  if (window_ != nullptr && IsWindowEnabled(window_)) restoreFocus();
  return path;
}

}  // namespace platform::win32
