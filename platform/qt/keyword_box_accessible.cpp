/*
 * Lets assistive technology read a QScintilla box as editable multi-line text, turning Scintilla's
 * byte positions into the UTF-16 offsets Qt's accessibility uses. Offsets does that conversion
 * through Scintilla's UTF-16 line index, so each conversion costs one line rather than a count
 * from the start of the text. A factory, installed once, answers the box's class name with
 * KeywordBoxAccessible, whose queries each read one line or the span asked for. Listeners, a
 * process-wide activation observer, switches each KeywordBoxAccessibility on or off with assistive
 * technology. While listening, the box's change and repaint notices become insert, remove,
 * selection and cursor events; beforeDelete must run before its deletion and deleted after it.
 */
#include "platform/qt/keyword_box_accessible.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <vector>

#include "platform/qt/keyword_box_lines.h"

namespace platform {
namespace {

using Sci = QsciScintillaBase;

// Byte positions of Scintilla, UTF-16 offsets of Qt's accessibility.
class Offsets {
 public:
  // Every query builds an Offsets first, so the index exists before any offset is read.
  explicit Offsets(Sci& box) : box_(box) { holdIndex(); }

  // Scintilla keeps the index up to date through every change from now on.
  void holdIndex() {
    // Allocates only when the UTF-16 bit is missing, so building many Offsets does not ask for it
    // again.
    if ((send(Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16) == 0) {
      send(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    }
  }

  long length() const { return send(Sci::SCI_GETLENGTH); }
  // The number of UTF-16 code units in the whole text, which is the offset of its end.
  int count() const { return offsetOf(length()); }

  // The line's offset from the index plus the code units from the line's start to position.
  // Example: position 5 on a line that starts at byte 3, has index offset 10 and holds a two-byte
  // "é" in bytes 3..4 gives 10 + 1 = 11.
  int offsetOf(long position) const {
    const long line = send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return static_cast<int>(
        send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
             Sci::SC_LINECHARACTERINDEX_UTF16) +
        send(Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), position));
  }

  // The position of offset, clamped to the text.
  long positionOf(int offset) const {
    // Negative offsets and offsets past the end are clamped rather than passed to Scintilla.
    if (offset <= 0) return 0;
    if (offset >= count()) return length();
    const long line = send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                           Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineOffset = send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                 Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // An offset at a line's start needs no walk. Otherwise the position lies offset − lineOffset
    // code units past the line start, counted within that one line.
    if (offset == lineOffset) return lineStart;
    return send(Sci::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart),
                offset - lineOffset);
  }

  QString text(long from, long to) const {
    // The bytes are only valid until the next change of the text, so they are copied into a
    // QString at once.
    const std::string_view bytes = boxTextRange(box_, from, to);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

  // The document line that holds offset, line end included.
  struct Line {
    int offset;  // of its first character
    QString text;
  };
  Line lineAt(int offset) const {
    const long line = send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                           Sci::SC_LINECHARACTERINDEX_UTF16);
    const long start = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineCount = send(Sci::SCI_GETLINECOUNT);
    // The last line has no following line start, so it ends at the end of the text. Other lines
    // end where the next begins, which keeps their CR or LF in the text.
    const long end = line + 1 < lineCount
                         ? send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1))
                         : length();
    return {static_cast<int>(send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                  Sci::SC_LINECHARACTERINDEX_UTF16)),
            text(start, end)};
  }

  long send(unsigned int message, unsigned long w = 0, long l = 0) const {
    return box_.SendScintilla(message, w, l);
  }

 private:
  Sci& box_;
};

// {-1, -1} stands for no piece; answer reports it with empty text.
struct Piece {
  int start = -1;
  int end = -1;
};

// A piece of text within one line, found by Qt's boundary rules.
Piece boundaryPiece(const Offsets::Line& line, int inLine, QTextBoundaryFinder::BoundaryType type) {
  QTextBoundaryFinder finder(type, line.text);
  finder.setPosition(inLine);
  // Inside a word or sentence, steps back to where it starts; a negative result means no boundary
  // was found, and the answer is no piece.
  const qsizetype start = finder.isAtBoundary() ? inLine : finder.toPreviousBoundary();
  if (start < 0) return {};
  finder.setPosition(start);
  qsizetype end = finder.toNextBoundary();
  // With no boundary after start, the piece runs to the end of the line.
  if (end < 0) end = line.text.size();
  // Turns offsets within the line into offsets within the whole text.
  return {line.offset + static_cast<int>(start), line.offset + static_cast<int>(end)};
}

// The piece of the kind asked for that holds offset; an empty piece for
// the empty last line, {-1, -1} when there is none.
Piece pieceAt(const Offsets& offsets, int offset, QAccessible::TextBoundaryType type) {
  const int count = offsets.count();
  // NoBoundary returns the whole text for any offset, even an invalid one.
  if (type == QAccessible::NoBoundary) return {0, count};
  // offset == count is allowed: it is the end of the text, on the last line.
  if (offset < 0 || offset > count) return {};
  const Offsets::Line line = offsets.lineAt(offset);
  const int inLine = offset - line.offset;
  switch (type) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      // The line's end characters belong to its piece; on the empty last line the piece is empty,
      // {offset, offset}.
      return {line.offset, line.offset + static_cast<int>(line.text.size())};
    case QAccessible::CharBoundary: {
      if (inLine >= line.text.size()) return {};
      // A high surrogate starts a character outside the BMP, so that character is one two-unit
      // piece.
      const int width = line.text.at(inLine).isHighSurrogate() ? 2 : 1;
      return {offset, offset + width};
    }
    case QAccessible::WordBoundary:
      if (inLine >= line.text.size()) return {};
      return boundaryPiece(line, inLine, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
      if (inLine >= line.text.size()) return {};
      return boundaryPiece(line, inLine, QTextBoundaryFinder::Sentence);
    case QAccessible::NoBoundary:
      break;
  }
  return {};
}

// The keyword box as assistive technology sees it: editable multi-line
// text. Every answer reads one line or the span asked for.
class KeywordBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit KeywordBoxAccessible(Sci* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // The whole text is available through the text interface, a span at a
  // time; as a value it would be copied whole on every query.
  QString text(QAccessible::Text kind) const override {
    // The text is read through the text interface in spans instead of as one value.
    if (kind == QAccessible::Value) return {};
    return QAccessibleWidget::text(kind);
  }

  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    // There is at most one selection, index 0; an empty one counts as none and reports 0, 0.
    if (index != 0 || selectionCount() == 0) return;
    const Offsets offsets(box());
    *startOffset = offsets.offsetOf(offsets.send(Sci::SCI_GETSELECTIONSTART));
    *endOffset = offsets.offsetOf(offsets.send(Sci::SCI_GETSELECTIONEND));
  }
  int selectionCount() const override { return box().SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0 ? 0 : 1; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int index) override {
    // Collapses the selection onto the caret.
    if (index == 0) box().SendScintilla(Sci::SCI_SETEMPTYSELECTION, box().SendScintilla(Sci::SCI_GETCURRENTPOS));
  }
  void setSelection(int index, int startOffset, int endOffset) override {
    if (index != 0) return;
    const Offsets offsets(box());
    // Start becomes the anchor and end the caret.
    box().SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(offsets.positionOf(startOffset)),
                        offsets.positionOf(endOffset));
  }

  int cursorPosition() const override {
    const Offsets offsets(box());
    return offsets.offsetOf(offsets.send(Sci::SCI_GETCURRENTPOS));
  }
  void setCursorPosition(int position) override {
    const Offsets offsets(box());
    box().SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(offsets.positionOf(position)));
  }

  QString text(int startOffset, int endOffset) const override {
    const Offsets offsets(box());
    return offsets.text(offsets.positionOf(startOffset), offsets.positionOf(endOffset));
  }
  int characterCount() const override { return Offsets(box()).count(); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    const Offsets offsets(box());
    return answer(offsets, pieceAt(offsets, resolve(offsets, offset), type), startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    const Offsets offsets(box());
    const Piece at = pieceAt(offsets, resolve(offsets, offset), type);
    // A piece that starts at 0, or no piece at all, has nothing before it. Otherwise the character
    // just before the piece's start picks the previous piece.
    if (at.start <= 0) return answer(offsets, {}, startOffset, endOffset);
    return answer(offsets, pieceAt(offsets, at.start - 1, type), startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    const Offsets offsets(box());
    const Piece at = pieceAt(offsets, resolve(offsets, offset), type);
    // Nothing follows a piece that reaches the end of the text; otherwise the piece starting at
    // its end is the next one.
    if (at.end < 0 || at.end >= offsets.count()) return answer(offsets, {}, startOffset, endOffset);
    return answer(offsets, pieceAt(offsets, at.end, type), startOffset, endOffset);
  }

  QRect characterRect(int offset) const override {
    const Offsets offsets(box());
    const long position = offsets.positionOf(offset);
    // The character's width is the distance to the next character's x.
    const long next = box().SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const int x = static_cast<int>(box().SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0ul, position));
    const int y = static_cast<int>(box().SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0ul, position));
    const int nextX = static_cast<int>(box().SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0ul, next));
    const long line = box().SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const int height = static_cast<int>(box().SendScintilla(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    // Where the next x is not further right, at a line end or a wrap, a width of 1 stands in.
    const int width = nextX > x ? nextX - x : 1;
    // Scintilla's points are in viewport coordinates, and Qt wants screen coordinates.
    return {box().viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height)};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = box().viewport()->mapFromGlobal(point);
    const long position = box().SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE,
                                              static_cast<unsigned long>(local.x()), local.y());
    // A negative position means no character lies close to the point; that is reported as -1.
    return position < 0 ? -1 : Offsets(box()).offsetOf(position);
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    const Offsets offsets(box());
    box().SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(offsets.positionOf(endIndex)),
                        offsets.positionOf(startIndex));
  }
  // One style for the whole text: no attributes anywhere.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  // The widget given to the constructor is always the box.
  Sci& box() const { return *static_cast<Sci*>(widget()); }

  // The special offsets of IAccessible2: -1 the end of the text, -2 the caret.
  int resolve(const Offsets& offsets, int offset) const {
    // Maps the special offsets first, so every query sees an ordinary offset.
    if (offset == -1) return offsets.count();
    if (offset == -2) return cursorPosition();
    return offset;
  }

  // Writes the piece's bounds even for no piece, where they are -1, -1, and then returns empty
  // text.
  static QString answer(const Offsets& offsets, Piece piece, int* startOffset, int* endOffset) {
    *startOffset = piece.start;
    *endOffset = piece.end;
    if (piece.start < 0) return {};
    return offsets.text(offsets.positionOf(piece.start), offsets.positionOf(piece.end));
  }
};

QAccessibleInterface* keywordBoxAccessible(const QString& className, QObject* object) {
  // Returning nullptr for any other class lets the other factories answer it.
  if (className != QLatin1String("platform::KeywordBox") || !object->isWidgetType()) return nullptr;
  return new KeywordBoxAccessible(static_cast<Sci*>(object));
}

// Every box's events, switched on and off with assistive technology.
// Lives as long as the process: Qt keeps a pointer to it until it ends.
class Listeners final : public QAccessible::ActivationObserver {
 public:
  static Listeners& instance() {
    // Made once and never deleted, because Qt keeps the observer's pointer until the process ends.
    static Listeners* const listeners = [] {
      auto* created = new Listeners;
      QAccessible::installActivationObserver(created);
      return created;
    }();
    return *listeners;
  }

  // Remembers the state for boxes added later, and switches every registered box now.
  void accessibilityActiveChanged(bool active) override {
    active_ = active;
    for (KeywordBoxAccessibility* box : boxes_) box->setListening(active);
  }
  void add(KeywordBoxAccessibility* box) {
    boxes_.push_back(box);
    // Also asks QAccessible directly, since activation may have come before this observer was
    // installed.
    box->setListening(active_ || QAccessible::isActive());
  }
  void remove(KeywordBoxAccessibility* box) { std::erase(boxes_, box); }

 private:
  Listeners() = default;
  bool active_ = false;
  std::vector<KeywordBoxAccessibility*> boxes_;
};

}  // namespace

void installKeywordBoxAccessible() {
  // QScintilla installs its own factory for its widgets when the first one
  // is made; the factory installed last is asked first. QScintilla's
  // object counts the characters from the start of the text to the caret
  // on every repaint: at a million lines a tenth of a second per append.
  static const bool installed = [] {
    // The static initializer installs the factory only on the first call.
    QAccessible::installFactory(keywordBoxAccessible);
    return true;
  }();
  (void)installed;
}

// As a QObject child of the box it is deleted with it, and its destructor unregisters it.
KeywordBoxAccessibility::KeywordBoxAccessibility(QsciScintillaBase* box) : QObject(box), box_(box) {
  Listeners::instance().add(this);
}

KeywordBoxAccessibility::~KeywordBoxAccessibility() {
  Listeners::instance().remove(this);
}

void KeywordBoxAccessibility::setListening(bool on) {
  // Repeated calls with the same value do nothing, so the cached state survives them.
  if (on == listening_) return;
  listening_ = on;
  // The cached caret and selection start at -1, so the first uiUpdated after switching on reports
  // both even if they did not move.
  caretOffset_ = selectionStart_ = selectionEnd_ = -1;
  removedOffset_ = -1;
  removedText_.clear();
  if (on) {
    Offsets(*box_).holdIndex();
  } else if ((box_->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16) != 0) {
    box_->SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
  }
}

void KeywordBoxAccessibility::beforeDelete(long position, long length) {
  if (!listening_) return;
  const Offsets offsets(*box_);
  // The offset and text are read now, since once the bytes are deleted they cannot be read back.
  removedOffset_ = offsets.offsetOf(position);
  removedText_ = offsets.text(position, position + length);
}

void KeywordBoxAccessibility::deleted() {
  // A negative removedOffset_ means no deletion was announced, so a second deleted() sends
  // nothing.
  if (!listening_ || removedOffset_ < 0) return;
  QAccessibleTextRemoveEvent event(box_, removedOffset_, removedText_);
  // The event has already copied the offset and text, so the saved state is cleared before the
  // event is sent.
  removedOffset_ = -1;
  removedText_.clear();
  QAccessible::updateAccessibility(&event);
}

void KeywordBoxAccessibility::inserted(long position, long length) {
  if (!listening_) return;
  const Offsets offsets(*box_);
  // Runs after the insertion, so the inserted bytes can be read in place.
  QAccessibleTextInsertEvent event(box_, offsets.offsetOf(position),
                                   offsets.text(position, position + length));
  QAccessible::updateAccessibility(&event);
}

void KeywordBoxAccessibility::uiUpdated() {
  if (!listening_) return;
  const Offsets offsets(*box_);
  const int caret = offsets.offsetOf(offsets.send(Sci::SCI_GETCURRENTPOS));
  const int start = offsets.offsetOf(offsets.send(Sci::SCI_GETSELECTIONSTART));
  const int end = offsets.offsetOf(offsets.send(Sci::SCI_GETSELECTIONEND));
  // The selection and the caret each raise an event only when they have moved since the last
  // report.
  if (start != selectionStart_ || end != selectionEnd_) {
    selectionStart_ = start;
    selectionEnd_ = end;
    QAccessibleTextSelectionEvent event(box_, start, end);
    QAccessible::updateAccessibility(&event);
  }
  if (caret != caretOffset_) {
    caretOffset_ = caret;
    QAccessibleTextCursorEvent event(box_, caret);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace platform
