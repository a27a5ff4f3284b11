// The QScintilla keyword list box: the shared list box suite on it, and
// what is its own (its configuration, when it wraps, what a screen reader
// reads).
#include "platform/qt/keyword_box.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <string>

#include <gtest/gtest.h>

#include "tests/list_box/list_box_suite.h"
#include "tests/support/qt_app.h"

namespace {

// The box as the window has it: 488 x 281, shown (offscreen).
class QtListBox {
 public:
  static constexpr list_box_suite::ListBoxTraits kTraits = list_box_suite::kQScintilla;
  static const char* missing() { return nullptr; }

  QtListBox() {
    box_.resize(list_box_suite::kBoxWidth, list_box_suite::kBoxHeight);
    box_.show();
    QCoreApplication::processEvents();
  }
  void set(std::string_view gbk) { box_.setGbkText(gbk); }
  void append(std::string_view gbk) { box_.appendGbk(gbk); }
  std::string text() { return box_.gbkText(); }
  void settle() { QCoreApplication::processEvents(); }

  void type(std::string_view utf8) { box_.typeDisplayText(utf8); }
  void pressEnter() {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&box_, &enter);
  }
  void select(long from, long to) {
    send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
  }
  bool caretAtEndNothingSelected() {
    const long length = send(QsciScintillaBase::SCI_GETLENGTH);
    return send(QsciScintillaBase::SCI_GETCURRENTPOS) == length &&
           send(QsciScintillaBase::SCI_GETANCHOR) == length;
  }
  bool canUndo() { return send(QsciScintillaBase::SCI_CANUNDO) != 0; }
  void undo() { send(QsciScintillaBase::SCI_UNDO); }
  long firstVisibleRow() { return send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE); }
  bool lastLineInView() {
    const long lastLine = send(QsciScintillaBase::SCI_GETLINECOUNT) - 1;
    const long lastRow = send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lastLine));
    return firstVisibleRow() + send(QsciScintillaBase::SCI_LINESONSCREEN) > lastRow;
  }
  long drawnRows() {
    long rows = 0;
    const long lines = send(QsciScintillaBase::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
      rows += send(QsciScintillaBase::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
    }
    return rows;
  }
  bool pumpUntil(const std::function<bool()>& done) { return testsupport::pumpEventsUntil(3000, done); }

 private:
  long send(unsigned int msg, unsigned long w = 0, long l = 0) { return box_.SendScintilla(msg, w, l); }
  bool appReady_ = (testsupport::ensureQtApp(), true);
  platform::KeywordBox box_;
};

}  // namespace

namespace list_box_suite {
INSTANTIATE_TYPED_TEST_SUITE_P(QScintilla, ListBoxSuite, ::testing::Types<QtListBox>);
}  // namespace list_box_suite

namespace {

class KeywordBoxTest : public ::testing::Test {
 protected:
  // The window's size of the box.
  KeywordBoxTest() { box.resize(list_box_suite::kBoxWidth, list_box_suite::kBoxHeight); }
  long send(unsigned int msg, unsigned long w = 0, long l = 0) { return box.SendScintilla(msg, w, l); }
  // The application must exist before the first widget.
  bool appReady_ = (testsupport::ensureQtApp(), true);
  platform::KeywordBox box;
};

TEST_F(KeywordBoxTest, LooksLikeAnEditBox) {
  // QScintilla answers these two reports with a count from the start of
  // the text: they would make every append cost the whole text.
  EXPECT_EQ(send(QsciScintillaBase::SCI_GETMODEVENTMASK) &
                (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT),
            0);
  EXPECT_EQ(send(QsciScintillaBase::SCI_GETEOLMODE), QsciScintillaBase::SC_EOL_CRLF);
  EXPECT_EQ(send(QsciScintillaBase::SCI_GETHSCROLLBAR), 0);
  EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  for (unsigned long margin = 0; margin < 5; ++margin) {
    EXPECT_EQ(send(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin), 0);
  }
  EXPECT_EQ(box.frameShadow(), QFrame::Sunken);
}

TEST_F(KeywordBoxTest, RepaintsAreHeldBackOnlyForAMomentAfterAppends) {
  box.resize(list_box_suite::kBoxWidth, list_box_suite::kBoxHeight);
  box.show();
  for (int i = 0; i < 100; ++i) box.appendGbk("\xBB\xFA\r\n");
  EXPECT_FALSE(box.updatesEnabled());
  EXPECT_TRUE(testsupport::pumpEventsUntil(2000, [&] { return box.updatesEnabled(); }));
}

// Wrapping: on exactly while some line could reach the right edge.
class KeywordBoxWrapTest : public KeywordBoxTest {
 protected:
  void SetUp() override {
    box.resize(list_box_suite::kBoxWidth, list_box_suite::kBoxHeight);
    box.show();
    QCoreApplication::processEvents();
  }
  bool wraps() {
    QCoreApplication::processEvents();  // the check after a user's edit is queued
    return send(QsciScintillaBase::SCI_GETWRAPMODE) != QsciScintillaBase::SC_WRAP_NONE;
  }
  // How wide line 0 is drawn, laid out without wrapping.
  long drawnWidth() {
    const long end = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0);
    return send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, end) -
           send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 0);
  }
  long textAreaWidth() {
    return box.viewport()->width() - send(QsciScintillaBase::SCI_GETMARGINLEFT) -
           send(QsciScintillaBase::SCI_GETMARGINRIGHT);
  }
};

TEST_F(KeywordBoxWrapTest, NoLineReachesTheEdgeWhileWrappingIsOff) {
  auto repeat = [](const std::string& piece, int times) {
    std::string line;
    for (int i = 0; i < times; ++i) line += piece;
    return line;
  };
  // Lines of characters that are drawn wide, at lengths around where they
  // reach the edge (about 470 pixels): GBK characters, tabs, control
  // characters (drawn as boxed names), capitals, the full-width space.
  const struct {
    const char* label;
    std::string piece;
  } pieces[] = {{"hanzi", "\xBB\xFA"}, {"tab", "\t"}, {"control", "\x1B"}, {"capital", "W"},
                {"full-width space", "\xA1\xA1"}, {"mixed", "\xBB\xFA\x01W\t"}};
  for (const auto& piece : pieces) {
    for (int times = 1; times <= 120; times += 7) {
      SCOPED_TRACE(std::string(piece.label) + " x" + std::to_string(times));
      box.setGbkText(repeat(piece.piece, times) + "\r\n\xBB\xFA\r\n");
      if (!wraps()) {
        EXPECT_LE(drawnWidth(), textAreaWidth());
      }
    }
  }
  // Characters the user types that GBK lacks: outside the BMP, C1 controls.
  for (const char* utf8 : {"\xF0\x9F\x98\x80", "\xC2\x85", "\xE2\x80\x8B", "\xE2\x9D\xA4"}) {
    for (int times = 1; times <= 120; times += 7) {
      SCOPED_TRACE(std::string(utf8) + " x" + std::to_string(times));
      box.setGbkText("");
      box.typeDisplayText(repeat(utf8, times));
      if (!wraps()) {
        EXPECT_LE(drawnWidth(), textAreaWidth());
      }
    }
  }
}

TEST_F(KeywordBoxWrapTest, WrapsExactlyWhileALineReachesTheEdge) {
  // Whether a line reaches the edge is judged from how wide it is drawn,
  // whatever the font: short keyword lines never do; a line of 'x' drawn
  // two thirds as wide as the text area does once it is joined to another
  // one, or the box is made narrower, or zoomed to twice the size. The
  // long lines from setting, appending and typing are in the shared suite.
  const std::string keywords = "\xBB\xFA\xD0\xB5\r\n\xC9\xE8\xB1\xB8\r\n";
  const long xWidth = send(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT,
                           reinterpret_cast<long>("x"));
  ASSERT_GT(xWidth, 0);
  const std::string twoThirds(static_cast<size_t>(textAreaWidth() * 2 / 3 / xWidth), 'x');

  box.setGbkText(keywords);
  EXPECT_FALSE(wraps()) << "short keyword lines";
  box.setGbkText(keywords + std::string(300, 'x'));
  EXPECT_TRUE(wraps()) << "a long line";
  box.setGbkText(keywords);
  EXPECT_FALSE(wraps()) << "the long line replaced";

  // Joining two lines by deleting the line end between them.
  box.setGbkText(twoThirds + "\r\n" + twoThirds + "\r\n");
  send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(twoThirds.size()));
  send(QsciScintillaBase::SCI_CLEAR);
  EXPECT_TRUE(wraps()) << "two lines joined";

  box.setGbkText(twoThirds);
  box.resize(200, list_box_suite::kBoxHeight);
  EXPECT_TRUE(wraps()) << "the box made narrower";
  box.setGbkText(keywords);
  box.resize(list_box_suite::kBoxWidth, list_box_suite::kBoxHeight);
  EXPECT_FALSE(wraps()) << "short lines in the box at its size again";
  box.setGbkText(twoThirds);
  send(QsciScintillaBase::SCI_SETZOOM, 10);
  EXPECT_TRUE(wraps()) << "zoomed in";
}

TEST_F(KeywordBoxWrapTest, ScrollBarsStayAsTheyWereWhenWrappingChanges) {
  box.setGbkText(std::string(300, 'x'));
  ASSERT_TRUE(wraps());
  box.setGbkText("x");
  ASSERT_FALSE(wraps());
  EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// What a screen reader reads through QAccessibleTextInterface.
class KeywordBoxAccessibleTest : public KeywordBoxTest {
 protected:
  void TearDown() override { QAccessible::setActive(false); }

  QAccessibleTextInterface* textInterface() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    return accessible == nullptr ? nullptr : accessible->textInterface();
  }
  // The offsets Qt would give the same text: UTF-16 code units.
  QString whole() { return QString::fromUtf8(box.displayText()); }
  int offsetOfPosition(long position) {
    return static_cast<int>(QString::fromUtf8(box.displayText().substr(0, static_cast<size_t>(position))).size());
  }
  int caretOffset() { return offsetOfPosition(send(QsciScintillaBase::SCI_GETCURRENTPOS)); }

  // Everything the text interface says agrees with the text itself.
  void expectConsistent(QAccessibleTextInterface* text) {
    EXPECT_EQ(text->characterCount(), whole().size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole());
    EXPECT_EQ(text->cursorPosition(), caretOffset());
  }
};

TEST_F(KeywordBoxAccessibleTest, ReadsTheTextTheLineAtTheCaretAndTheCaret) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().multiLine);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);

  // 机械 / 设备 + a character outside the BMP (two UTF-16 units) + x / abc
  box.setGbkText("\xBB\xFA\xD0\xB5\r\n\xC9\xE8\xB1\xB8");
  box.appendGbk("x\r\nabc");
  send(QsciScintillaBase::SCI_GOTOPOS, 14);  // after 设备
  box.typeDisplayText("\xF0\x9F\x98\x80");
  send(QsciScintillaBase::SCI_GOTOPOS, 18);  // after the emoji, before x
  const QString line2 = QString::fromUtf8("设备\xF0\x9F\x98\x80x\r\n");
  expectConsistent(text);
  EXPECT_EQ(text->cursorPosition(), 8);

  int start = -1;
  int end = -1;
  EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end), line2);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 4 + line2.size());
  EXPECT_EQ(text->textBeforeOffset(8, QAccessible::LineBoundary, &start, &end), QString::fromUtf8("机械\r\n"));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(text->textAfterOffset(8, QAccessible::LineBoundary, &start, &end), QString("abc"));
  EXPECT_EQ(text->textAtOffset(-2, QAccessible::LineBoundary, &start, &end), line2) << "-2 is the caret";
  EXPECT_EQ(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(end - start, 2);
  EXPECT_EQ(text->textAtOffset(8, QAccessible::CharBoundary, &start, &end), QString("x"));
  EXPECT_EQ(text->textAtOffset(text->characterCount(), QAccessible::CharBoundary, &start, &end), QString());
  EXPECT_EQ(text->text(4, 8), QString::fromUtf8("设备\xF0\x9F\x98\x80"));

  text->setCursorPosition(12);  // in "abc", after a
  EXPECT_EQ(send(QsciScintillaBase::SCI_GETCURRENTPOS), 22);
  text->setSelection(0, 0, 2);
  EXPECT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(text->textAtOffset(0, QAccessible::NoBoundary, &start, &end), whole());

  box.setGbkText("one two\r\n");
  EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), QString("two"));
  EXPECT_EQ(start, 4);
  EXPECT_EQ(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end), QString(" "));
  EXPECT_EQ(text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end), QString())
      << "the empty line after the last line end";
  EXPECT_EQ(start, text->characterCount());
}

TEST_F(KeywordBoxAccessibleTest, StaysRightThroughAppendsAndEditsWhileAScreenReaderListens) {
  const auto lineIndex = [&] { return send(QsciScintillaBase::SCI_GETLINECHARACTERINDEX); };
  box.setGbkText("\xBB\xFA\xD0\xB5\r\n");
  EXPECT_EQ(lineIndex(), QsciScintillaBase::SC_LINECHARACTERINDEX_NONE) << "nothing kept for nobody";

  QAccessible::setActive(true);
  EXPECT_NE(lineIndex() & QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16, 0);
  QAccessibleTextInterface* text = textInterface();
  ASSERT_NE(text, nullptr);
  for (int i = 0; i < 50; ++i) box.appendGbk("\xC9\xE8\xB1\xB8" + std::to_string(i) + "\r\n");
  expectConsistent(text);
  box.typeDisplayText("\xF0\x9F\x98\x80\r\nz");
  expectConsistent(text);
  send(QsciScintillaBase::SCI_GOTOPOS, 3);
  send(QsciScintillaBase::SCI_DELETEBACK);
  send(QsciScintillaBase::SCI_UNDO);
  expectConsistent(text);
  box.setGbkText("abc\r\n\xBB\xFA");
  send(QsciScintillaBase::SCI_DOCUMENTEND);
  expectConsistent(text);
  int start = -1;
  int end = -1;
  EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end),
            QString::fromUtf8("机"));

  QAccessible::setActive(false);
  EXPECT_EQ(lineIndex(), QsciScintillaBase::SC_LINECHARACTERINDEX_NONE);
}

}  // namespace
