// KeywordList on Windows: GBK bytes in and out through code page 936,
// appends at the very end whatever the user selected, gathered appends
// that every reader still sees, and no undo of the program's changes.
#include <atomic>
#include <string>
#include <thread>

#include "window_fixture.h"

namespace vt_test {
namespace {

using platform::Box;
using namespace platform::win32;

TEST_F(WindowTest, KeywordListStartsWithTheFirstSeed) {
  MainWindow& window = makeWindow();
  EXPECT_EQ(window.boxText(Box::KeywordList), "\xBB\xFA\xD0\xB5\r\n");
}

TEST_F(WindowTest, KeywordListGivesBackTheBytesLastSet) {
  MainWindow& window = makeWindow();
  struct Row {
    const char* label;
    std::string set;
    std::string read;
  };
  const Row rows[] = {
      {"empty", "", ""},
      {"ascii lines", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"gbk pairs", "\xBB\xFA\xD0\xB5\r\n\xB9\xD8\xBC\xFC\xB4\xCA\r\n", "\xBB\xFA\xD0\xB5\r\n\xB9\xD8\xBC\xFC\xB4\xCA\r\n"},
      {"full-width space", "a\xA1\xA1" "b", "a\xA1\xA1" "b"},
      {"bare LF and CR stay bytes of their line", "a\nb\rc\r\n", "a\nb\rc\r\n"},
      {"long line without break", std::string(5000, 'w'), std::string(5000, 'w')},
      {"cut at the first NUL", std::string("ab\0cd", 5), "ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    window.replaceBoxText(Box::KeywordList, row.set);
    EXPECT_EQ(window.boxText(Box::KeywordList), row.read);
  }
}

TEST_F(WindowTest, KeywordListReadsTypedCharactersGbkCannotHoldAsQuestionMarks) {
  MainWindow& window = makeWindow();
  // Thai ko kai is not in GBK; the euro sign is (0x80 in code page 936).
  SetWindowTextW(control(kEdit2), L"a\x0E01" L"b\x20AC");
  EXPECT_EQ(window.boxText(Box::KeywordList), "a?b\x80");
}

TEST_F(WindowTest, AppendsGoToTheEndWhateverTheUserSelected) {
  MainWindow& window = makeWindow();
  HWND list = control(kEdit2);
  window.replaceBoxText(Box::KeywordList, "one\r\ntwo\r\n");
  // The user selects "ne" of the first line.
  SendMessageW(list, EM_SETSEL, 1, 3);
  window.appendToBox(Box::KeywordList, "\xBB\xFA\r\n");
  window.appendToBox(Box::KeywordList, "three\r\n");
  EXPECT_EQ(window.boxText(Box::KeywordList), "one\r\ntwo\r\n\xBB\xFA\r\nthree\r\n");

  // Caret after the appended text, nothing selected.
  DWORD start = 0, end = 0;
  SendMessageW(list, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(list));
  EXPECT_EQ(start, length);
  EXPECT_EQ(end, length);

  // The user's undo does not take the append back.
  EXPECT_EQ(SendMessageW(list, EM_CANUNDO, 0, 0), 0);
  SendMessageW(list, WM_UNDO, 0, 0);
  EXPECT_EQ(window.boxText(Box::KeywordList), "one\r\ntwo\r\n\xBB\xFA\r\nthree\r\n");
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

TEST_F(WindowTest, AppendsOfSplitCharactersDoNotPairAcrossAppends) {
  MainWindow& window = makeWindow();
  window.replaceBoxText(Box::KeywordList, "");
  // Each append converts alone: a whole pair, then two ASCII bytes.
  window.appendToBox(Box::KeywordList, "\xBB\xFA");
  window.appendToBox(Box::KeywordList, "AB");
  EXPECT_EQ(window.boxText(Box::KeywordList), "\xBB\xFA" "AB");
  window.appendToBox(Box::KeywordList, std::string("x\0y", 3));
  EXPECT_EQ(window.boxText(Box::KeywordList), "\xBB\xFA" "ABx");
}

}  // namespace
}  // namespace vt_test
