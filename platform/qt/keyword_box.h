// The keyword list box: a QScintilla edit box that hands out GBK bytes.
//
// Inside, the widget holds UTF-8; the text is converted at this edge with
// text::gbkToDisplay / text::displayToGbk, so that the bytes read back are
// exactly the bytes last set or appended (a bare CR or LF stays a byte of
// its line) and a character the user typed that GBK cannot hold reads back
// as "?". Enter inserts CR LF. Programmatic changes cannot be undone by the
// user. Built for a million lines: appends never read the whole text.
// Long lines wrap at the right edge, but wrapping is on only while some
// line could reach it: laying out a million short lines for wrapping
// would keep a core busy for seconds after every big change.
// UI thread only, like every widget.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QFont>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace platform {

class KeywordBoxAccessibility;

class KeywordBox : public QsciScintillaBase {
  // Its own class name, so that accessibility can treat it apart from
  // other QScintilla widgets (see keyword_box_accessible.h).
  Q_OBJECT

 public:
  explicit KeywordBox(QWidget* parent = nullptr);
  ~KeywordBox() override;

  // The whole text as GBK bytes.
  text::Text gbkText() const;
  // Replaces the whole text; the text counts up to its first NUL byte.
  void setGbkText(std::string_view gbk);
  // Appends at the very end whatever is selected, leaves the caret after
  // the text and scrolls to it; the text counts up to its first NUL byte.
  void appendGbk(std::string_view gbk);
  // The text as it stands inside the widget (UTF-8), for tests.
  std::string displayText() const;
  // Inserts UTF-8 at the caret as if typed (undoable), for tests.
  void typeDisplayText(std::string_view utf8);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A change of the text as Scintilla announces it, before it is made.
  struct Change {
    bool insert = false;
    bool byUser = false;  // not setGbkText or appendGbk
    long position = 0;
    long length = 0;
  };

  void configure();
  void connectChanges();
  void onModified(int position, int type, int length);
  // The change announced last is done: what it means for wrapping and for
  // assistive technology.
  void completeChange();
  // Widens longestUnits_ to the lines from position to position + length.
  void measureLines(long position, long length);
  // Wraps if some line could reach the right edge, else not.
  void updateWrap();
  void queueWrapUpdate();
  int widestCharacter() const;
  // Runs edit with undo collection off, then empties the undo buffer.
  template <typename Edit>
  void withoutUndo(Edit edit);
  // Holds back repaints for a few milliseconds, then repaints once, so a
  // stream of appends costs one repaint per frame rather than one each.
  void coalesceRepaints();

  bool repaintHeld_ = false;
  bool programmatic_ = false;  // inside setGbkText or appendGbk
  std::optional<Change> pending_;
  bool completionQueued_ = false;
  bool wrapUpdateQueued_ = false;
  bool changingWrap_ = false;  // inside SCI_SETWRAPMODE
  // The widest line, in widest characters (keyword_box_lines.h); only
  // setGbkText lowers it, so it may overstate after the user deletes.
  long longestUnits_ = 0;
  QFont font_;
  KeywordBoxAccessibility* accessibility_ = nullptr;  // a child
};

}  // namespace platform
