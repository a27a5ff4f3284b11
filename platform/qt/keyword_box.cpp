#include "platform/qt/keyword_box.h"

#include <QFontMetrics>
#include <QFrame>
#include <QTimer>
#include <algorithm>

#include "platform/qt/keyword_box_accessible.h"
#include "platform/qt/keyword_box_lines.h"
#include "platform/qt/window_font.h"
#include "text/gbk.h"

namespace platform {
namespace {

std::string_view upToNul(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

KeywordBox::KeywordBox(QWidget* parent) : QsciScintillaBase(parent) {
  installKeywordBoxAccessible();
  configure();
  accessibility_ = new KeywordBoxAccessibility(this);
  connectChanges();
  updateWrap();
}

KeywordBox::~KeywordBox() {
  // QScintilla's part is torn down after this one: none of its reports
  // may reach the handlers of a box that is gone.
  disconnect(this, nullptr, this, nullptr);
}

void KeywordBox::configure() {
  // Scintilla announces each change before making it, and reports it
  // after. QScintilla answers every report (SC_MOD_INSERTTEXT,
  // SC_MOD_DELETETEXT) by counting the characters from the start of the
  // text to the change: about 30 ms per append at 12 MB. The announcements
  // cost nothing of the kind and say where each change happens, which is
  // all this box needs.
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
  // The Qt 6 build cannot show DBCS code pages: UTF-8 inside, GBK outside.
  SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
  SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
  // Long lines wrap (updateWrap): a vertical scroll bar, always shown, and
  // no horizontal one.
  SendScintilla(SCI_SETHSCROLLBAR, 0ul);
  SendScintilla(SCI_SETVSCROLLBAR, 1ul);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (unsigned long margin = 0; margin < 5; ++margin) {
    SendScintilla(SCI_SETMARGINWIDTHN, margin, 0l);
  }
  SendScintilla(SCI_SETMARGINLEFT, 0ul, 2l);
  SendScintilla(SCI_SETMARGINRIGHT, 0ul, 2l);

  font_ = cjkFont();
  if (font_.pointSize() <= 0) font_.setPointSize(9);
  const QByteArray family = font_.family().toUtf8();
  SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(STYLE_DEFAULT), family.constData());
  SendScintilla(SCI_STYLESETSIZE, static_cast<unsigned long>(STYLE_DEFAULT), static_cast<long>(font_.pointSize()));
  SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), QColor(Qt::black));
  SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), QColor(Qt::white));
  SendScintilla(SCI_STYLECLEARALL);

  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void KeywordBox::connectChanges() {
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length) { onModified(position, type, length); });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
    completeChange();
    accessibility_->uiUpdated();
  });
  // Zooming changes the width of every character.
  connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] { queueWrapUpdate(); });
}

void KeywordBox::onModified(int position, int type, int length) {
  completeChange();  // the change announced before this one is done
  const bool insert = (type & SC_MOD_BEFOREINSERT) != 0;
  if (!insert && (type & SC_MOD_BEFOREDELETE) == 0) return;
  if (!insert) accessibility_->beforeDelete(position, length);
  pending_ = Change{insert, !programmatic_, position, length};
  // setGbkText and appendGbk complete their own changes before returning;
  // the user's are completed once the event that made them is handled.
  if (!programmatic_ && !completionQueued_) {
    completionQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      completionQueued_ = false;
      completeChange();
      if (wrapUpdateQueued_) updateWrap();
    });
  }
}

void KeywordBox::completeChange() {
  if (!pending_) return;
  const Change change = *pending_;
  pending_.reset();
  if (change.byUser) {
    // Typing, pasting, dropping or undoing can lengthen the lines it
    // touches, and deleting a line end joins two lines.
    measureLines(change.position, change.insert ? change.length : 0);
    queueWrapUpdate();
  }
  if (change.insert) {
    accessibility_->inserted(change.position, change.length);
  } else {
    accessibility_->deleted();
  }
}

void KeywordBox::measureLines(long position, long length) {
  const long first = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long last = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length));
  const long from = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long to = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  longestUnits_ = std::max(longestUnits_, measureLineUnits(boxTextRange(*this, from, to)).longest);
}

int KeywordBox::widestCharacter() const {
  QFont zoomed = font_;
  zoomed.setPointSize(std::max(2, font_.pointSize() + static_cast<int>(SendScintilla(SCI_GETZOOM))));
  return std::max(1, QFontMetrics(zoomed, viewport()).maxWidth());
}

void KeywordBox::updateWrap() {
  wrapUpdateQueued_ = false;
  const long widest = widestCharacter();
  // One character of slack for the caret and for rounding.
  const long available = viewport()->width() - SendScintilla(SCI_GETMARGINLEFT) -
                         SendScintilla(SCI_GETMARGINRIGHT) - widest;
  const long mode = longestUnits_ * widest > available ? SC_WRAP_CHAR : SC_WRAP_NONE;
  if (SendScintilla(SCI_GETWRAPMODE) == mode) return;
  {
    // QScintilla resets the scroll bar policies with the wrap mode; the
    // vertical bar may vanish for a moment and resize the view while
    // Scintilla is still inside the message, where a resize crashes it.
    changingWrap_ = true;
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(mode));
    changingWrap_ = false;
  }
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void KeywordBox::queueWrapUpdate() {
  // Never from inside a notification or a repaint (SCN_UPDATEUI comes from
  // one), where Scintilla must not be reconfigured.
  if (wrapUpdateQueued_) return;
  wrapUpdateQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    if (wrapUpdateQueued_) updateWrap();
  });
}

void KeywordBox::resizeEvent(QResizeEvent* event) {
  // Inside SCI_SETWRAPMODE (updateWrap); the size comes back right after.
  if (changingWrap_) return;
  QsciScintillaBase::resizeEvent(event);
  updateWrap();
}

template <typename Edit>
void KeywordBox::withoutUndo(Edit edit) {
  struct Programmatic {
    explicit Programmatic(bool& flag) : flag_(flag) { flag_ = true; }
    ~Programmatic() { flag_ = false; }
    Programmatic(const Programmatic&) = delete;
    Programmatic& operator=(const Programmatic&) = delete;
    bool& flag_;
  };
  const Programmatic programmatic(programmatic_);
  completeChange();  // a change of the user's still waiting
  SendScintilla(SCI_SETUNDOCOLLECTION, 0ul);
  edit();
  SendScintilla(SCI_SETUNDOCOLLECTION, 1ul);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  completeChange();
}

std::string KeywordBox::displayText() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0) return {};
  // The document as one contiguous run, without copying it first.
  const auto* start = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  if (start == nullptr) return {};
  return std::string(start, static_cast<size_t>(length));
}

text::Text KeywordBox::gbkText() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length <= 0) return {};
  const auto* start = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  if (start == nullptr) return {};
  return text::displayToGbk(std::string_view(start, static_cast<size_t>(length)));
}

void KeywordBox::setGbkText(std::string_view gbk) {
  const std::string utf8 = text::gbkToDisplay(upToNul(gbk));
  withoutUndo([&] {
    SendScintilla(SCI_CLEARALL);
    // Decided while the box is empty, so no line is laid out for nothing.
    longestUnits_ = measureLineUnits(utf8).longest;
    updateWrap();
    if (!utf8.empty()) {
      SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
    }
    SendScintilla(SCI_GOTOPOS, 0ul);
  });
}

void KeywordBox::appendGbk(std::string_view gbk) {
  const std::string utf8 = text::gbkToDisplay(upToNul(gbk));
  // The text continues the last line, which is mostly empty.
  const long lastLine = SendScintilla(SCI_GETLINECOUNT) - 1;
  const long lastLineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine));
  const long length = SendScintilla(SCI_GETLENGTH);
  const long carried = measureLineUnits(boxTextRange(*this, lastLineStart, length)).last;
  const long longest = measureLineUnits(utf8, carried).longest;
  if (longest > longestUnits_) {
    longestUnits_ = longest;
    updateWrap();  // before the text goes in
  }
  withoutUndo([&] {
    if (!utf8.empty()) {
      SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
    }
    // An empty selection at the end, then bring it into view.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
    SendScintilla(SCI_SCROLLCARET);
  });
  coalesceRepaints();
}

void KeywordBox::coalesceRepaints() {
  constexpr int kFrameMs = 20;
  if (repaintHeld_) return;
  repaintHeld_ = true;
  setUpdatesEnabled(false);  // the view and its scroll bar
  // Bound to this box: the timer dies with it. Enabling updates again
  // repaints the whole view once.
  QTimer::singleShot(kFrameMs, this, [this] {
    repaintHeld_ = false;
    setUpdatesEnabled(true);
  });
}

void KeywordBox::typeDisplayText(std::string_view utf8) {
  const std::string copy(utf8);
  SendScintilla(SCI_REPLACESEL, copy.c_str());
}

}  // namespace platform
