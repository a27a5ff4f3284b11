// The native main window: its frame, every control at its place with its
// text and look, the button states, and the handlers it calls.
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/window_text_win32.h"
#include "window_fixture.h"

// Windows 10 1703's message; the headers hide it below _WIN32_WINNT 0x0A00,
// which the system backends' Windows 7 floor sets for this binary too.
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace vt_test {
namespace {

using namespace platform::win32;

struct ControlRow {
  int id;
  const wchar_t* windowClass;
  const wchar_t* text;  // nullptr: not checked here
  int x, y, width, height;  // client coordinates at 96 DPI
};

// Controls inside 分组框1 stand at (504, 8) plus their place in the group.
const ControlRow kControls[] = {
    {kButton1, L"Button", L"开始采集", 14, 14, 72, 24},
    {kButton2, L"Button", L"停止采集", 96, 14, 72, 24},
    {kButton3, L"Button", L"去重复", 178, 14, 72, 24},
    {kButton4, L"Button", L"保存", 260, 14, 72, 24},
    {kButton5, L"Button", L"导入", 342, 14, 72, 24},
    {kButton6, L"Button", L"导出", 424, 14, 72, 24},
    {kEdit2, L"Edit", L"机械\r\n", 10, 47, 488, 281},
    {kGroup1, L"Button", L"过滤条件", 504, 8, 168, 320},
    {kLabel2, L"Static", L"关键词必须包含：(优先)", 504 + 11, 8 + 17, 133, 23},
    {kEdit1, L"Edit", L"", 504 + 11, 8 + 43, 141, 20},
    {kLabel3, L"Static", L"关键词不得包含：", 504 + 11, 8 + 71, 109, 23},
    {kEdit3, L"Edit", L"", 504 + 11, 8 + 97, 141, 20},
    {kEdit4, L"Edit", L"说明：一行\r\n第二行", 504 + 11, 8 + 128, 142, 176},
    {kLabel1, L"Static", L"Vantrel 版权所有", 9, 332, 663, 19},
};

bool caseInsensitiveEqual(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Every control at its place for dpi, with the font for dpi, inside a
// client area of exactly 676 x 351 scaled.
void expectLaidOutFor(HWND frame, int dpi) {
  SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right, MulDiv(676, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(351, dpi, 96));
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.id);
    HWND child = GetDlgItem(frame, row.id);
    ASSERT_NE(child, nullptr);
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&place), 2);
    // The edges scale (so the sizes may differ by a rounding pixel).
    EXPECT_EQ(place.left, MulDiv(row.x, dpi, 96));
    EXPECT_EQ(place.top, MulDiv(row.y, dpi, 96));
    EXPECT_EQ(place.right, MulDiv(row.x + row.width, dpi, 96));
    EXPECT_EQ(place.bottom, MulDiv(row.y + row.height, dpi, 96));
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);
    // One Chinese font for all of them, 9 points at this DPI.
    auto* font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    ASSERT_NE(GetObjectW(font, sizeof description, &description), 0);
    EXPECT_EQ(description.lfHeight, -MulDiv(9, dpi, 72));
  }
}

// The runs at other DPIs (ctest win32_window_dpi) name the DPI the
// prefix was set to; the window must have got it.
void expectTheDpiAskedFor(int dpi) {
  const char* wanted = std::getenv("VANTREL_TEST_DPI");
  if (wanted != nullptr && *wanted != '\0') {
    EXPECT_EQ(dpi, std::atoi(wanted)) << "Wine's LogPixels did not reach the window";
  }
}

TEST_F(WindowTest, FrameIsFixedCentredAndCaptioned) {
  MainWindow& window = makeWindow();
  HWND frame = window.handle();
  ASSERT_NE(frame, nullptr);
  expectTheDpiAskedFor(window.dpi());
  EXPECT_EQ(windowText(frame), L"Vantrel");

  const LONG style = GetWindowLongW(frame, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the user must not resize it";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(GetMenu(frame));
  EXPECT_TRUE(IsWindowVisible(frame));

  // Sized from its client area, whatever the frame: every control fits.
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right, MulDiv(676, window.dpi(), 96));
  EXPECT_EQ(client.bottom, MulDiv(351, window.dpi(), 96));

  // Centred on the work area; a window larger than it keeps its caption
  // and left edge on the screen.
  RECT outer;
  GetWindowRect(frame, &outer);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const auto centred = [](LONG low, LONG high, LONG size) {
    return std::max(low, low + (high - low - size) / 2);
  };
  EXPECT_NEAR(outer.left, centred(work.left, work.right, outer.right - outer.left), 1);
  EXPECT_NEAR(outer.top, centred(work.top, work.bottom, outer.bottom - outer.top), 1);

  EXPECT_EQ(GetClassLongPtrW(frame, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

TEST_F(WindowTest, EveryControlStandsAtItsPlaceWithItsText) {
  MainWindow& window = makeWindow();
  expectTheDpiAskedFor(window.dpi());
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.id);
    HWND child = control(row.id);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(caseInsensitiveEqual(className(child), row.windowClass)) << className(child).c_str();
    if (row.text != nullptr) {
      EXPECT_EQ(windowText(child), row.text);
    }
  }
  expectLaidOutFor(window.handle(), window.dpi());
  EXPECT_FALSE(window.fontFace().empty());
}

// A move to a monitor of another DPI: the system asks for the size at the
// new DPI, then tells the window the DPI and where to go.
TEST_F(WindowTest, ADpiChangeLaysTheWindowOutAgain) {
  MainWindow& window = makeWindow();
  HWND frame = window.handle();
  const int first = window.dpi();
  for (int dpi : {first * 3 / 2, first}) {
    SCOPED_TRACE(dpi);
    SIZE size{};
    EXPECT_TRUE(SendMessageW(frame, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                             reinterpret_cast<LPARAM>(&size)));
    EXPECT_GE(size.cx, MulDiv(676, dpi, 96));
    EXPECT_GE(size.cy, MulDiv(351, dpi, 96));
    RECT suggested{40, 30, 40 + size.cx, 30 + size.cy};
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.dpi(), dpi);
    RECT outer;
    GetWindowRect(frame, &outer);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
    expectLaidOutFor(frame, dpi);
  }
}

TEST_F(WindowTest, EditBoxesHaveTheirLook) {
  makeWindow();
  const auto style = [&](int id) { return GetWindowLongW(control(id), GWL_STYLE); };
  const auto extended = [&](int id) { return GetWindowLongW(control(id), GWL_EXSTYLE); };

  // KeywordList: multi-line, Enter is a new line, vertical scroll bar,
  // wrapping (no horizontal scrolling), sunken border, largest limit.
  EXPECT_TRUE(style(kEdit2) & ES_MULTILINE);
  EXPECT_TRUE(style(kEdit2) & ES_WANTRETURN);
  EXPECT_TRUE(style(kEdit2) & WS_VSCROLL);
  EXPECT_FALSE(style(kEdit2) & WS_HSCROLL);
  EXPECT_FALSE(style(kEdit2) & ES_AUTOHSCROLL);
  EXPECT_FALSE(style(kEdit2) & ES_READONLY);
  EXPECT_TRUE(extended(kEdit2) & WS_EX_CLIENTEDGE);
  EXPECT_GE(static_cast<unsigned long long>(SendMessageW(control(kEdit2), EM_GETLIMITTEXT, 0, 0)),
            0x7FFFFFFEull);

  for (int id : {kEdit1, kEdit3}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(style(id) & ES_MULTILINE);
    EXPECT_TRUE(style(id) & ES_AUTOHSCROLL);
    EXPECT_TRUE(extended(id) & WS_EX_CLIENTEDGE);
  }

  // 编辑框4: read-only, multi-line with a vertical scroll bar, no border.
  EXPECT_TRUE(style(kEdit4) & ES_READONLY);
  EXPECT_TRUE(style(kEdit4) & ES_MULTILINE);
  EXPECT_TRUE(style(kEdit4) & WS_VSCROLL);
  EXPECT_FALSE(style(kEdit4) & WS_BORDER);
  EXPECT_FALSE(extended(kEdit4) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  EXPECT_TRUE(style(kGroup1) & BS_GROUPBOX);
}

TEST_F(WindowTest, LabelsAndInformationBoxTakeTheirColours) {
  MainWindow& window = makeWindow();
  struct Row {
    int id;
    COLORREF text;
  };
  const Row rows[] = {{kLabel1, RGB(0, 0, 255)}, {kLabel2, RGB(0, 0, 0)}, {kLabel3, RGB(0, 0, 0)},
                      {kEdit4, RGB(0, 0, 0)}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const LRESULT brush = SendMessageW(window.handle(), WM_CTLCOLORSTATIC,
                                       reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(control(row.id)));
    EXPECT_EQ(GetTextColor(dc), row.text);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_BTNFACE));
  }
  DeleteDC(dc);
}

std::vector<bool> buttonStates(HWND frame) {
  std::vector<bool> enabled;
  for (int id = kButton1; id <= kButton6; ++id) enabled.push_back(IsWindowEnabled(GetDlgItem(frame, id)) != 0);
  return enabled;
}

TEST_F(WindowTest, StatesSetTheSixButtonsAndNeverTheTextBoxes) {
  MainWindow& window = makeWindow();
  const std::vector<bool> idle{true, false, true, true, true, true};
  const std::vector<bool> collecting{false, true, false, false, false, false};
  EXPECT_EQ(buttonStates(window.handle()), idle) << "the window opens in Idle";

  window.setWindowState(platform::WindowState::Collecting);
  EXPECT_EQ(buttonStates(window.handle()), collecting);
  for (int id : {kEdit1, kEdit2, kEdit3}) EXPECT_TRUE(IsWindowEnabled(control(id)));

  window.setWindowState(platform::WindowState::Idle);
  EXPECT_EQ(buttonStates(window.handle()), idle);
}

TEST_F(WindowTest, ButtonsAndLifecycleCallTheirHandlers) {
  std::vector<std::string> calls;
  bool callsOpenWhileShuttingDown = false;
  bool callsOpenWhileDestroying = true;
  platform::WindowHandlers handlers;
  handlers.startCollection = [&] { calls.push_back("start"); };
  handlers.stopCollection = [&] { calls.push_back("stop"); };
  handlers.deduplicateList = [&] { calls.push_back("dedup"); };
  handlers.saveList = [&] { calls.push_back("save"); };
  handlers.importList = [&] { calls.push_back("import"); };
  handlers.exportList = [&] { calls.push_back("export"); };
  handlers.created = [&] { calls.push_back("created"); };
  handlers.shuttingDown = [&] {
    calls.push_back("shuttingDown");
    callsOpenWhileShuttingDown = platform::runOnUiThread([] {});
  };
  handlers.destroying = [&] {
    calls.push_back("destroying");
    callsOpenWhileDestroying = platform::runOnUiThread([] {});
  };
  MainWindow& window = makeWindow(handlers);
  window.setWindowState(platform::WindowState::Collecting);
  SendMessageW(control(kButton2), BM_CLICK, 0, 0);
  window.setWindowState(platform::WindowState::Idle);
  for (int id : {kButton1, kButton3, kButton4, kButton5, kButton6}) SendMessageW(control(id), BM_CLICK, 0, 0);
  // The user closing the window destroys it.
  SendMessageW(window.handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window.handle(), nullptr);

  const std::vector<std::string> expected{"created", "stop",   "start",        "dedup",     "save",
                                          "import",  "export", "shuttingDown", "destroying"};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(callsOpenWhileShuttingDown);
  EXPECT_FALSE(callsOpenWhileDestroying);
  // A destroyed window reads the empty text and ignores changes.
  EXPECT_EQ(window.boxText(platform::Box::KeywordList), "");
  window.appendToBox(platform::Box::KeywordList, "x");
}

TEST_F(WindowTest, FilterBoxesRoundTripGbk) {
  MainWindow& window = makeWindow();
  using platform::Box;
  EXPECT_EQ(window.boxText(Box::MustContain), "");
  EXPECT_EQ(window.boxText(Box::MustNotContain), "");
  window.replaceBoxText(Box::MustContain, "\xBB\xFA\xD0\xB5");  // 机械
  window.appendToBox(Box::MustContain, "abc");
  window.replaceBoxText(Box::MustNotContain, std::string("x\0y", 3));
  EXPECT_EQ(window.boxText(Box::MustContain), "\xBB\xFA\xD0\xB5" "abc");
  EXPECT_EQ(window.boxText(Box::MustNotContain), "x");
  EXPECT_EQ(windowText(control(kEdit1)), L"机械abc");
}

// --- Keyboard ---------------------------------------------------------------

int focusedId() { return GetDlgCtrlID(GetFocus()); }

std::pair<DWORD, DWORD> selection(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

class KeyboardTest : public WindowTest {
 protected:
  MainWindow& makeActiveWindow(platform::WindowHandlers handlers = {}) {
    MainWindow& window = makeWindow(std::move(handlers));
    // Keys go to the active window.
    SetForegroundWindow(window.handle());
    pumpFor(100);
    return window;
  }
};

TEST_F(KeyboardTest, TabAndShiftTabMoveThroughTheControlsInTheirOrder) {
  makeActiveWindow();
  EXPECT_EQ(focusedId(), kEdit2) << "the keyword list has the focus at start";
  SetWindowTextW(control(kEdit1), L"abc");

  // The disabled Stop button is left out; after the note Tab comes round.
  const std::vector<int> order{kEdit1, kEdit3, kEdit4, kButton1, kButton3,
                               kButton4, kButton5, kButton6, kEdit2};
  for (int id : order) {
    pressKey(VK_TAB);
    EXPECT_EQ(focusedId(), id);
    if (id == kEdit1) {
      EXPECT_EQ(selection(control(kEdit1)), std::make_pair(DWORD{0}, DWORD{3}))
          << "a filter box is selected whole";
    }
  }
  for (auto id = order.rbegin() + 1; id != order.rend(); ++id) {
    pressKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(focusedId(), *id);
  }
  EXPECT_EQ(windowText(control(kEdit2)), L"机械\r\n")
      << "Tab puts no tab character into the list";
}

TEST_F(KeyboardTest, EnterIsANewLineInTheListAndSpaceOrEnterPressesAFocusedButton) {
  int saves = 0;
  platform::WindowHandlers handlers;
  handlers.saveList = [&] { ++saves; };
  MainWindow& window = makeActiveWindow(handlers);
  HWND list = control(kEdit2);
  SendMessageW(list, EM_SETSEL, 4, 4);  // after "机械\r\n"
  pressKey('X');
  pressKey(VK_RETURN);
  EXPECT_EQ(windowText(list), L"机械\r\nx\r\n");

  SetFocus(control(kButton4));
  pressKey(VK_SPACE);
  EXPECT_EQ(saves, 1);
  pressKey(VK_RETURN);
  EXPECT_EQ(saves, 2);
  // Escape closes nothing: the window has no cancel.
  SetFocus(list);
  pressKey(VK_ESCAPE);
  pumpFor(200);
  EXPECT_NE(window.handle(), nullptr);
}

TEST_F(KeyboardTest, CtrlASelectsAllInEveryEditBox) {
  makeActiveWindow();
  SetWindowTextW(control(kEdit1), L"abc");
  SetWindowTextW(control(kEdit3), L"不要");
  for (int id : {kEdit1, kEdit2, kEdit3, kEdit4}) {
    SCOPED_TRACE(id);
    HWND edit = control(id);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    pressKey('A', {VK_CONTROL});
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
    EXPECT_EQ(selection(edit), std::make_pair(DWORD{0}, length));
  }
  EXPECT_EQ(windowText(control(kEdit1)), L"abc") << "nothing typed";
}

TEST_F(KeyboardTest, ADisabledButtonHandsTheFocusToItsCounterpart) {
  MainWindow& window = makeActiveWindow();
  SetFocus(control(kButton1));
  window.setWindowState(platform::WindowState::Collecting);
  EXPECT_EQ(focusedId(), kButton2);
  window.setWindowState(platform::WindowState::Idle);
  EXPECT_EQ(focusedId(), kButton1);
  // The focus elsewhere stays where it is.
  SetFocus(control(kEdit3));
  window.setWindowState(platform::WindowState::Collecting);
  EXPECT_EQ(focusedId(), kEdit3);
}

TEST_F(KeyboardTest, FocusComesBackAfterAnotherWindowWasActive) {
  MainWindow& window = makeActiveWindow();
  SetFocus(control(kEdit3));
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  pumpFor(100);
  EXPECT_NE(GetActiveWindow(), window.handle());
  SetForegroundWindow(window.handle());
  pumpFor(100);
  EXPECT_EQ(focusedId(), kEdit3);
  DestroyWindow(other);
}

// --- Names for screen readers ----------------------------------------------

// A control's name as Microsoft Active Accessibility gives it to a screen
// reader; nullopt when there is no accessible object.
std::optional<std::wstring> accessibleName(HWND control) {
  using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  static const auto fromWindow = reinterpret_cast<FromWindow>(reinterpret_cast<void (*)()>(
      GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
  if (fromWindow == nullptr) return std::nullopt;
  IAccessible* accessible = nullptr;
  if (FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                        reinterpret_cast<void**>(&accessible)))) {
    return std::nullopt;
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring result;
  if (SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr) result = name;
  SysFreeString(name);
  accessible->Release();
  return result;
}

TEST_F(WindowTest, ScreenReadersHearEveryControlByItsName) {
  makeWindow();
  struct Row {
    int id;
    const char* name;  // UTF-8
  };
  // The boxes by the labels beside them or their short names, the buttons
  // by their captions: the same names as on Linux.
  const Row rows[] = {
      {kEdit1, app::kMustContainCaption}, {kEdit3, app::kMustNotContainCaption},
      {kEdit2, app::kKeywordListName},    {kEdit4, app::kInformationName},
      {kButton1, "开始采集"}, {kButton2, "停止采集"}, {kButton3, "去重复"},
      {kButton4, "保存"},     {kButton5, "导入"},     {kButton6, "导出"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<std::wstring> name = accessibleName(control(row.id));
    ASSERT_TRUE(name.has_value()) << "no accessible object";
    EXPECT_EQ(*name, utf8ToWide(row.name));
  }
}

}  // namespace
}  // namespace vt_test
