// The native main window: its frame, every control at its place with its
// text and look, the button states, and the handlers it calls.
#include <string>
#include <vector>

#include "window_fixture.h"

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

TEST_F(WindowTest, FrameIsFixedCentredAndCaptioned) {
  MainWindow& window = makeWindow();
  HWND frame = window.handle();
  ASSERT_NE(frame, nullptr);
  const int dpi = window.dpi();
  EXPECT_EQ(windowText(frame), L"Vantrel");

  const LONG style = GetWindowLongW(frame, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the user must not resize it";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(GetMenu(frame));
  EXPECT_TRUE(IsWindowVisible(frame));

  RECT outer;
  GetWindowRect(frame, &outer);
  EXPECT_EQ(outer.right - outer.left, MulDiv(684, dpi, 96));
  EXPECT_EQ(outer.bottom - outer.top, MulDiv(385, dpi, 96));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR((outer.left + outer.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((outer.top + outer.bottom) / 2, (work.top + work.bottom) / 2, 1);

  // Every control fits in the client area the frame leaves.
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_GE(client.right, MulDiv(672, dpi, 96));
  EXPECT_GE(client.bottom, MulDiv(351, dpi, 96));

  EXPECT_EQ(GetClassLongPtrW(frame, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

TEST_F(WindowTest, EveryControlStandsAtItsPlaceWithItsText) {
  MainWindow& window = makeWindow();
  const int dpi = window.dpi();
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.id);
    HWND child = control(row.id);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(caseInsensitiveEqual(className(child), row.windowClass)) << className(child).c_str();
    if (row.text != nullptr) {
      EXPECT_EQ(windowText(child), row.text);
    }
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, MulDiv(row.x, dpi, 96));
    EXPECT_EQ(place.top, MulDiv(row.y, dpi, 96));
    EXPECT_EQ(place.right - place.left, MulDiv(row.width, dpi, 96));
    EXPECT_EQ(place.bottom - place.top, MulDiv(row.height, dpi, 96));
    // One Chinese font for all of them.
    EXPECT_NE(SendMessageW(child, WM_GETFONT, 0, 0), 0);
  }
  EXPECT_FALSE(window.fontFace().empty());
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

}  // namespace
}  // namespace vt_test
