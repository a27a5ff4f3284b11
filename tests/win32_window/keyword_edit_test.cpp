// KeywordList on Windows, a native EDIT: the shared list box suite on it,
// and what is its own: the window's first seed, gathered appends that
// every reader still sees, whole lists that go in at once.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "platform/win32/window_text_win32.h"
#include "text/gbk.h"
#include "tests/list_box/list_box_suite.h"
#include "window_fixture.h"

namespace vt_test {
namespace {

using platform::Box;
using namespace platform::win32;

// The list box inside the real window, at the window's size.
class EditListBox {
 public:
  static constexpr list_box_suite::ListBoxTraits kTraits = list_box_suite::kEdit;
  static const char* missing() {
    return displayMissing() ? "no X display for Wine's windows (set DISPLAY or run under Xvfb)" : nullptr;
  }

  EditListBox() : window_(std::make_unique<MainWindow>(platform::WindowHandlers{}, kTexts)) {}
  ~EditListBox() {
    window_.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  EditListBox(const EditListBox&) = delete;
  EditListBox& operator=(const EditListBox&) = delete;

  void set(std::string_view gbk) { window_->replaceBoxText(Box::KeywordList, gbk); }
  void append(std::string_view gbk) { window_->appendToBox(Box::KeywordList, gbk); }
  std::string text() { return window_->boxText(Box::KeywordList); }
  // Every reader sees the gathered appends; the control gets them as the
  // window's timer fires.
  void settle() {
    (void)text();
    platform::processPendingEvents();
  }

  void type(std::string_view utf8) {
    // As typed: at the caret, undoable.
    const std::wstring wide = utf8ToWide(utf8);
    SendMessageW(edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  void pressEnter() { SendMessageW(edit(), WM_CHAR, VK_RETURN, 0); }
  void select(long from, long to) { SendMessageW(edit(), EM_SETSEL, static_cast<WPARAM>(from), to); }
  bool caretAtEndNothingSelected() {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit()));
    return start == length && end == length;
  }
  bool canUndo() { return SendMessageW(edit(), EM_CANUNDO, 0, 0) != 0; }
  void undo() { SendMessageW(edit(), WM_UNDO, 0, 0); }
  long firstVisibleRow() { return static_cast<long>(SendMessageW(edit(), EM_GETFIRSTVISIBLELINE, 0, 0)); }
  bool lastLineInView() {
    // The row the end of the text is drawn on lies inside the client area.
    const LRESULT length = GetWindowTextLengthW(edit());
    const long lastRow = static_cast<long>(SendMessageW(edit(), EM_LINEFROMCHAR, static_cast<WPARAM>(length), 0));
    RECT client{};
    GetClientRect(edit(), &client);
    const long rowHeight = this->rowHeight();
    const long rowsShown = rowHeight > 0 ? (client.bottom - client.top) / rowHeight : 1;
    return lastRow >= firstVisibleRow() && lastRow < firstVisibleRow() + std::max(1L, rowsShown);
  }
  long drawnRows() { return static_cast<long>(SendMessageW(edit(), EM_GETLINECOUNT, 0, 0)); }
  bool pumpUntil(const std::function<bool()>& done) { return vt_test::pumpUntil(done, 3000); }

  MainWindow& window() { return *window_; }
  HWND edit() const { return GetDlgItem(window_->handle(), kEdit2); }

 private:
  long rowHeight() {
    HDC dc = GetDC(edit());
    auto* font = reinterpret_cast<HFONT>(SendMessageW(edit(), WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit(), dc);
    return metrics.tmHeight;
  }

  bool uiThread_ = (platform::initUiThread(), true);
  std::unique_ptr<MainWindow> window_;
};

}  // namespace
}  // namespace vt_test

namespace list_box_suite {
INSTANTIATE_TYPED_TEST_SUITE_P(Edit, ListBoxSuite, ::testing::Types<vt_test::EditListBox>);
}  // namespace list_box_suite

namespace vt_test {
namespace {

TEST_F(WindowTest, KeywordListStartsWithTheFirstSeed) {
  MainWindow& window = makeWindow();
  EXPECT_EQ(window.boxText(Box::KeywordList), "\xBB\xFA\xD0\xB5\r\n");
}

TEST_F(WindowTest, KeywordListIsAsLargeAsTheWindowSaysAndWrapsWithoutAHorizontalBar) {
  makeWindow();
  HWND list = control(kEdit2);
  RECT place{};
  GetWindowRect(list, &place);
  const int dpi = GetDeviceCaps(GetDC(nullptr), LOGPIXELSY);
  EXPECT_EQ(place.right - place.left, MulDiv(list_box_suite::kBoxWidth, dpi, 96));
  EXPECT_EQ(place.bottom - place.top, MulDiv(list_box_suite::kBoxHeight, dpi, 96));
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_EQ(style & (ES_AUTOHSCROLL | WS_HSCROLL), 0);
  EXPECT_NE(style & WS_VSCROLL, 0);
}

TEST_F(WindowTest, AWholeListGoesInAtOnceAndShowsItsEndOnce) {
  // Import and de-duplicate hand the box the whole list: it is in the
  // control when appendToBox returns, before the command's message, with
  // no reader flushing it, and the end is shown without waiting for the
  // gathering timer.
  MainWindow& window = makeWindow();
  HWND list = control(kEdit2);
  window.replaceBoxText(Box::KeywordList, "seed\r\n");
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "\xBB\xFA\xD0\xB5" + std::to_string(i) + "\r\n";
  window.appendToBox(Box::KeywordList, lines);
  const std::wstring wide = windowText(list);
  EXPECT_EQ(wideToGbk(wide), "seed\r\n" + lines);
  const LRESULT lastRow = SendMessageW(list, EM_LINEFROMCHAR, wide.size(), 0);
  EXPECT_GT(SendMessageW(list, EM_GETFIRSTVISIBLELINE, 0, 0), lastRow - 30);
  // Painting is on again: nothing waits for a timer to show the end.
  RECT update{};
  platform::processPendingEvents();
  EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
}

TEST_F(WindowTest, GatheredAppendsAreShownSoonAndSeenByEveryReader) {
  MainWindow& window = makeWindow();
  HWND list = control(kEdit2);
  window.replaceBoxText(Box::KeywordList, "");
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const std::string line = "k" + std::to_string(i) + "\r\n";
    window.appendToBox(Box::KeywordList, line);
    expected += line;
  }
  // A reader right after the appends sees all of them.
  EXPECT_EQ(window.boxText(Box::KeywordList), expected);

  // Without a reader the pending appends reach the control on their own.
  window.appendToBox(Box::KeywordList, "last\r\n");
  expected += "last\r\n";
  EXPECT_TRUE(pumpUntil([&] {
    return static_cast<size_t>(GetWindowTextLengthW(list)) == expected.size();
  })) << "the gathered appends never reached the control";
  // ... and the box comes to show its end: the last line is in view.
  const auto lastLine = [&] { return SendMessageW(list, EM_GETLINECOUNT, 0, 0) - 1; };
  const auto firstVisible = [&] { return SendMessageW(list, EM_GETFIRSTVISIBLELINE, 0, 0); };
  EXPECT_TRUE(pumpUntil([&] { return firstVisible() > lastLine() - 30; }))
      << "first visible line " << firstVisible() << " of " << lastLine();

  // A replacement overtakes appends that are still pending.
  window.appendToBox(Box::KeywordList, "dropped\r\n");
  window.replaceBoxText(Box::KeywordList, "new\r\n");
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(window.boxText(Box::KeywordList), "new\r\n");
}

TEST_F(WindowTest, AStreamFromAWorkerIsWholeForTheReaderThatFollowsIt) {
  // As in collection: a worker appends keyword after keyword through the
  // UI thread, faster than the control takes them in, then Stop or Save
  // reads the list. The reader must see every keyword, in order.
  MainWindow& window = makeWindow();
  window.replaceBoxText(Box::KeywordList, "seed\r\n");
  std::string expected = "seed\r\n";
  for (int i = 0; i < 3000; ++i) expected += "\xD0\xC2\xB4\xCA" + std::to_string(i) + "\r\n";
  std::atomic<bool> done{false};
  std::string readBack;
  std::thread worker([&] {
    for (int i = 0; i < 3000; ++i) {
      const std::string keyword = "\xD0\xC2\xB4\xCA" + std::to_string(i) + "\r\n";
      platform::runOnUiThread([&] { window.appendToBox(Box::KeywordList, keyword); });
    }
    platform::runOnUiThread([&] { readBack = window.boxText(Box::KeywordList); });
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 120000));
  worker.join();
  EXPECT_EQ(readBack.size(), expected.size());
  EXPECT_TRUE(readBack == expected);
}

TEST(WindowTextTest, RawBytesTravelAsSurrogatePairsOfThePrivateCodePoints) {
  // The same code points as in the Qt box (text::kRawByteBase + byte),
  // so a byte that is not GBK is one character for the user there and
  // here: U+10FFFF for 0xFF, U+10FF80 for 0x80 would be the euro sign.
  EXPECT_EQ(gbkToWide("a\xFF" "b"), std::wstring(L"a\xDBFF\xDFFF" L"b"));
  EXPECT_EQ(gbkToWide("\xBB"), std::wstring(L"\xDBFF\xDFBB"));
  EXPECT_EQ(gbkToWide("\x80"), std::wstring(L"\x20AC"));
  EXPECT_EQ(wideToGbk(L"\xDBFF\xDFFF"), "\xFF");
  EXPECT_EQ(wideToGbk(L"\xDBFF"), "?") << "half a pair";
  EXPECT_EQ(wideToGbk(L"\xD83D\xDE00"), "?") << "an emoji is one character";
}

TEST(WindowTextTest, ListsOfMegabytesConvertAsInOnePiece) {
  // Big texts are converted a slice at a time; where the slices are cut
  // must not show: pairs, raw bytes and surrogate pairs across every
  // possible cut, and a long stretch with nowhere safe to cut.
  std::string gbk;
  const char* const pieces[] = {"\xBB\xFA", "\xFF", "\x80", "\x81\x40", "\xBB", "a", "\r\n"};
  for (int i = 0; gbk.size() < (size_t{3} << 20); ++i) gbk += pieces[(i * 7 + i / 5) % 7];
  gbk += std::string(size_t{2} << 20, '\xB0');
  const std::wstring wide = gbkToWide(gbk);
  EXPECT_TRUE(wide == utf8ToWide(text::gbkToDisplay(gbk)));
  EXPECT_TRUE(wideToGbk(wide) == gbk);
}

}  // namespace
}  // namespace vt_test
