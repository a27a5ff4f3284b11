// Assistive technology for the keyword box: a text interface (the text,
// the line at the caret, the caret, the selection) and the events that
// tell a screen reader what changed.
//
// Offsets are UTF-16 code units of the whole text, as Qt's accessibility
// wants them. They come from Scintilla's UTF-16 line index, so an offset
// costs the length of one line to find, never a count from the start of a
// million-line text. The index and the events exist only while assistive
// technology listens (QAccessible activation): until then an append pays
// nothing for any of this.
#pragma once

#include <QObject>
#include <QString>

class QsciScintillaBase;

namespace platform {

// Makes QAccessible::queryAccessibleInterface answer a KeywordBox with the
// text interface. Once per process; the first box calls it.
void installKeywordBoxAccessible();

// The events of one box; the box's child. The box reports each change of
// its text once the change is complete, and each repaint.
class KeywordBoxAccessibility : public QObject {
 public:
  explicit KeywordBoxAccessibility(QsciScintillaBase* box);
  ~KeywordBoxAccessibility() override;
  KeywordBoxAccessibility(const KeywordBoxAccessibility&) = delete;
  KeywordBoxAccessibility& operator=(const KeywordBoxAccessibility&) = delete;

  bool listening() const { return listening_; }
  // Switches the events and the line index on or off.
  void setListening(bool on);

  // length bytes at position are about to be deleted: keeps their text
  // for the event that follows the deletion.
  void beforeDelete(long position, long length);
  // length bytes were inserted at position.
  void inserted(long position, long length);
  // The deletion announced last is done.
  void deleted();
  // The box was repainted: the caret or selection may have moved.
  void uiUpdated();

 private:
  QsciScintillaBase* box_;
  bool listening_ = false;
  int removedOffset_ = -1;
  QString removedText_;
  int caretOffset_ = -1;
  int selectionStart_ = -1;
  int selectionEnd_ = -1;
};

}  // namespace platform
