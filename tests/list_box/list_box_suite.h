// The keyword list box (编辑框2) as every backend must behave: bytes in
// and out exactly, appends at the very end with the caret and the view
// following them, no undo of the program's changes, CR LF from Enter,
// long lines wrapped rather than scrolled sideways.
//
// One typed suite; each backend's test file supplies a small Backend class
// and instantiates it with INSTANTIATE_TYPED_TEST_SUITE_P. A Backend has
//
//   static constexpr ListBoxTraits kTraits;   its row of the table below
//   static const char* missing();  why it cannot run here, or nullptr
//   void set(std::string_view gbk);      replace the whole text
//   void append(std::string_view gbk);   appendToBox
//   std::string text();                  the whole text as GBK
//   void settle();   let the box take in and show what it was given
//
// and, when kTraits.hasView, the user's side of the box:
//
//   void type(std::string_view utf8);   characters typed at the caret
//   void pressEnter();
//   void select(long from, long to);    positions in an ASCII text
//   bool caretAtEndNothingSelected();
//   bool canUndo();  void undo();        the user's undo command
//   long firstVisibleRow();
//   bool lastLineInView();
//   long drawnRows();                    rows the whole text is drawn on
//   bool pumpUntil(const std::function<bool()>& done);  a few seconds
//
// The box is sized as the window sizes it (488 x 281) and shown; wrapping
// is judged from the rows drawn, so no expectation depends on the font.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace list_box_suite {

// Where the backends differ on purpose, one row per backend:
//
// | backend    | hasView | bareCrStartsARow | bareLfStartsARow |
// |------------|---------|------------------|------------------|
// | QScintilla | yes     | yes              | yes              |
// | EDIT       | yes     | no               | yes (Wine)       |
// | memory     | no      | (nothing drawn)  | (nothing drawn)  |
//
// hasView: caret, scrolling, keyboard and undo. The in-memory box of the
// logic's tests holds bytes only.
// bare...StartsARow: whether a CR or LF that is not part of a CR LF is
// drawn as a line end or inside its row. QScintilla draws both as line
// ends; Wine's EDIT breaks the row at a bare LF, not at a bare CR
// (Windows' own EDIT breaks at neither unless given ES_EX_ALLOWEOL_*).
// The bytes are kept either way, and lines are cut at CR LF only.
struct ListBoxTraits {
  const char* backend;
  bool hasView;
  bool bareCrStartsARow;
  bool bareLfStartsARow;
};

inline constexpr ListBoxTraits kQScintilla{"QScintilla", true, true, true};
inline constexpr ListBoxTraits kEdit{"EDIT", true, false, true};
inline constexpr ListBoxTraits kMemory{"memory", false, false, false};

// Window's size of the box, in pixels at 96 DPI.
inline constexpr int kBoxWidth = 488;
inline constexpr int kBoxHeight = 281;

// Every byte pair with a byte >= 0x80 in front, and every single byte but
// NUL: what a file of any encoding can bring into the box.
inline std::string everyPairAndByte() {
  std::string bytes;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x01; trail <= 0xFF; ++trail) {
      bytes += static_cast<char>(lead);
      bytes += static_cast<char>(trail);
    }
  }
  for (int b = 0x01; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

template <class Backend>
class ListBoxSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = Backend::missing(); why != nullptr) GTEST_SKIP() << why;
    box_ = std::make_unique<Backend>();
  }
  void TearDown() override { box_.reset(); }
  Backend& box() { return *box_; }

 private:
  std::unique_ptr<Backend> box_;
};

TYPED_TEST_SUITE_P(ListBoxSuite);

TYPED_TEST_P(ListBoxSuite, BytesRoundTripExactly) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"seed", "\xBB\xFA\xD0\xB5\r\n"},
      {"gbk lines", "\xBB\xFA\xD0\xB5\r\n\xB9\xD8\xBC\xFC\xB4\xCA\r\n"},
      {"bare CR inside a line", "a\rb\r\nc\r\n"},
      {"bare LF inside a line", "a\nb\r\n"},
      {"CR at the very end", "abc\r"},
      {"LF CR", "a\n\rb"},
      {"empty lines", "\r\n\r\n\r\n"},
      {"full-width space and ASCII", "\xA1\xA1x y\r\n"},
      {"the 0x80 byte", "\x80"},
      {"0x80 inside GBK text", "\xBB\xFA\x80\xD0\xB5"},
      {"the 0xFF byte", "a\xFF" "b"},
      {"undecodable pair", "\xFF\xFF\r\n"},
      {"user-defined area pair", "\xAA\xA1\xF8\xA1\r\n"},
      {"lead byte before ASCII", "\x81\x20\x81\x7F"},
      {"stray trail bytes", "\xA1\x40\xFE"},
      {"lone lead byte at the end", "ab\xBB"},
      {"lead byte before CR LF", "\xBB\r\n"},
      {"control characters", "\x01\x1B\x7F\t\r\n"},
      {"long line without a break", std::string(5000, 'w')},
      {"every pair and byte", everyPairAndByte()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    this->box().set(c.bytes);
    EXPECT_TRUE(this->box().text() == c.bytes) << "set";
    this->box().set("x\r\n");
    this->box().append(c.bytes);
    this->box().settle();
    EXPECT_TRUE(this->box().text() == "x\r\n" + c.bytes) << "appended";
  }
}

TYPED_TEST_P(ListBoxSuite, TextStopsAtANulByte) {
  this->box().set(std::string("ab\0cd", 5));
  EXPECT_EQ(this->box().text(), "ab");
  this->box().append(std::string("x\0y", 3));
  EXPECT_EQ(this->box().text(), "abx");
}

TYPED_TEST_P(ListBoxSuite, AppendsKeepTheirBytesWhereverTheyAreCut) {
  // Each append stands alone: half a character in one append and half in
  // the next, or a lead byte before an ASCII append, come back as given.
  this->box().set("");
  for (const char* piece : {"\xBB", "\xFA", "\xD0", "AB", "\xB5", "\r", "\n", "\x80", "\xFF"}) {
    this->box().append(piece);
  }
  this->box().settle();
  EXPECT_EQ(this->box().text(), "\xBB\xFA\xD0" "AB\xB5\r\n\x80\xFF");
}

TYPED_TEST_P(ListBoxSuite, TypedCharactersGbkCannotHoldReadBackAsOneQuestionMarkEach) {
  if constexpr (!TypeParam::kTraits.hasView) {
    GTEST_SKIP() << TypeParam::kTraits.backend << " has no keyboard";
  } else {
    struct Case {
      const char* label;
      const char* typed;  // UTF-8
      std::string read;   // GBK
    };
    const Case cases[] = {
        {"GBK characters", "\xE6\x9C\xBA\xE3\x80\x80", "\xBB\xFA\xA1\xA1"},  // 机, U+3000
        {"emoji outside the BMP", "\xF0\x9F\x98\x80", "?"},
        {"Hangul syllable", "\xED\x95\x9C", "?"},
        {"Thai letter", "\xE0\xB8\x81", "?"},
        {"no best fit for Latin letters", "\xC3\x80\xC3\xB1", "??"},  // À ñ
        {"pinyin letter", "\xC3\xA9", "\xA8\xA6"},                      // é
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"mixed", "a\xF0\x9F\x98\x80" "b\xE6\x9C\xBA", "a?b\xBB\xFA"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      this->box().set("a\r\n");
      this->box().select(3, 3);
      this->box().type(c.typed);
      EXPECT_EQ(this->box().text(), "a\r\n" + c.read);
    }
  }
}

TYPED_TEST_P(ListBoxSuite, EnterStartsALineWithCrLf) {
  if constexpr (!TypeParam::kTraits.hasView) {
    GTEST_SKIP() << TypeParam::kTraits.backend << " has no keyboard";
  } else {
    // Also after a list with bare LF ends: Enter keeps to CR LF.
    this->box().set("a\nb");
    this->box().select(3, 3);
    this->box().pressEnter();
    EXPECT_EQ(this->box().text(), "a\nb\r\n");
  }
}

TYPED_TEST_P(ListBoxSuite, AppendGoesToTheEndWhateverIsSelectedAndCannotBeUndone) {
  // ASCII only, so that positions count alike in every backend.
  auto& box = this->box();
  box.set("abc\r\ndef\r\n");
  if constexpr (TypeParam::kTraits.hasView) box.select(1, 3);  // "bc"
  box.append("x\r\n");
  box.append("w\r\n");
  box.settle();
  EXPECT_EQ(box.text(), "abc\r\ndef\r\nx\r\nw\r\n");
  if constexpr (TypeParam::kTraits.hasView) {
    EXPECT_TRUE(box.caretAtEndNothingSelected());
    EXPECT_FALSE(box.canUndo());
    box.undo();
    EXPECT_EQ(box.text(), "abc\r\ndef\r\nx\r\nw\r\n");

    // The user's own edit can be undone until the next append, which
    // empties the undo history; the append itself is never undone.
    const long end = static_cast<long>(box.text().size());
    box.select(end, end);
    box.type("y");
    EXPECT_TRUE(box.canUndo());
    box.append("z");
    box.settle();
    box.undo();
    EXPECT_EQ(box.text(), "abc\r\ndef\r\nx\r\nw\r\nyz");
  }
}

TYPED_TEST_P(ListBoxSuite, AppendsShowTheEnd) {
  if constexpr (!TypeParam::kTraits.hasView) {
    GTEST_SKIP() << TypeParam::kTraits.backend << " has no view";
  } else {
    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "\xBB\xFA\xD0\xB5" + std::to_string(i) + "\r\n";
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(whole ? "a whole list appended" : "one keyword appended");
      this->box().set(whole ? "" : lines);
      this->box().settle();
      EXPECT_EQ(this->box().firstVisibleRow(), 0);
      this->box().append(whole ? lines : "end\r\n");
      EXPECT_TRUE(this->box().pumpUntil([&] { return this->box().lastLineInView(); }));
      EXPECT_GT(this->box().firstVisibleRow(), 0);
      EXPECT_TRUE(this->box().caretAtEndNothingSelected());
    }
  }
}

TYPED_TEST_P(ListBoxSuite, LongLinesWrapShortOnesDoNot) {
  if constexpr (!TypeParam::kTraits.hasView) {
    GTEST_SKIP() << TypeParam::kTraits.backend << " draws nothing";
  } else {
    auto& box = this->box();
    // Two characters fit in any font; 300 never do in a 488-pixel box.
    const std::string keywords = "\xBB\xFA\r\n\xC9\xE8\r\n";  // 机 / 设, then the empty last line
    const std::string longLine(300, 'x');
    const auto rowsAre = [&](long rows) { return box.pumpUntil([&] { return box.drawnRows() == rows; }); };
    const auto rowsExceed = [&](long rows) { return box.pumpUntil([&] { return box.drawnRows() > rows; }); };

    box.set(keywords);
    EXPECT_TRUE(rowsAre(3)) << "short lines, one row each: " << box.drawnRows();
    box.set(keywords + longLine);
    EXPECT_TRUE(rowsExceed(3)) << "set with a long line";
    box.set(keywords);
    box.append(longLine + "\r\n");
    EXPECT_TRUE(rowsExceed(4)) << "a long line appended";
    box.set(keywords + std::string(2, 'x'));
    box.append(std::string(298, 'x'));
    EXPECT_TRUE(rowsExceed(3)) << "an append that lengthens the last line";
    box.set(keywords);
    box.select(0, 0);
    box.type(longLine);
    EXPECT_TRUE(rowsExceed(3)) << "typed into the first line";

    box.set("a\rb\r\n");
    EXPECT_TRUE(rowsAre(TypeParam::kTraits.bareCrStartsARow ? 3 : 2)) << "bare CR: " << box.drawnRows();
    box.set("a\nb\r\n");
    EXPECT_TRUE(rowsAre(TypeParam::kTraits.bareLfStartsARow ? 3 : 2)) << "bare LF: " << box.drawnRows();
  }
}

REGISTER_TYPED_TEST_SUITE_P(ListBoxSuite, BytesRoundTripExactly, TextStopsAtANulByte,
                            AppendsKeepTheirBytesWhereverTheyAreCut,
                            TypedCharactersGbkCannotHoldReadBackAsOneQuestionMarkEach,
                            EnterStartsALineWithCrLf,
                            AppendGoesToTheEndWhateverIsSelectedAndCannotBeUndone, AppendsShowTheEnd,
                            LongLinesWrapShortOnesDoNot);

}  // namespace list_box_suite
