#include "platform/win32/keyword_edit_win32.h"

#include <algorithm>

#include "platform/win32/window_text_win32.h"

namespace platform::win32 {
namespace {

// Appends this close together share one insertion.
constexpr ULONGLONG kGatherMs = 15;
// One insertion while collecting takes at most this many UTF-16 units
// (about a hundred lines), which bounds how long it holds the window.
constexpr size_t kPieceSize = 1024;
// More than this waiting makes the appending caller wait for a piece.
constexpr size_t kMostPending = 16 * kPieceSize;
// Showing the end of a long list is the slow part: Wine's EDIT finds each
// line it paints by walking its list of lines from the first, so a repaint
// at the end costs about 45 ms at 100,000 lines and 1.5-2 s at 1,000,000.
// After a repaint that took t ms the next waits kRestFactor * t ms, at most
// kLongestRestMs: the window keeps most of its time for the user.
constexpr ULONGLONG kRestFactor = 3;
constexpr ULONGLONG kLongestRestMs = 6000;

// Windows 10 1809 and later: the line end Enter inserts. By default the
// control copies the first line end of its text, which for an imported
// list with bare LF ends would be LF. Not in MinGW-w64's headers yet;
// older systems and Wine ignore the message.
constexpr UINT kSetEndOfLine = 0x1500 + 12;  // EM_SETENDOFLINE
constexpr WPARAM kEndOfLineCrLf = 1;         // EC_ENDOFLINE_CRLF

constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_LEFT |
                         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;

}  // namespace

KeywordEdit::KeywordEdit(HWND parent, int id, RECT place, HFONT font)
    : parent_(parent),
      edit_(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", kStyle, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr)) {
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // 0 asks for the largest limit the control has.
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
  SendMessageW(edit_, kSetEndOfLine, kEndOfLineCrLf, 0);
  // The control's own procedure is wrapped to time its repaints.
  SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  controlProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedProc)));
}

LRESULT CALLBACK KeywordEdit::timedProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<KeywordEdit*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  if (message != WM_PAINT) return CallWindowProcW(self->controlProc_, edit, message, wParam, lParam);
  const ULONGLONG start = GetTickCount64();
  const LRESULT result = CallWindowProcW(self->controlProc_, edit, message, wParam, lParam);
  const ULONGLONG end = GetTickCount64();
  self->nextShowAt_ = end + std::min<ULONGLONG>(kRestFactor * (end - start), kLongestRestMs);
  return result;
}

std::string KeywordEdit::gbkText() {
  flush();
  const int length = GetWindowTextLengthW(edit_);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(edit_, wide.data(), length + 1);
  wide.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return wideToGbk(wide);
}

void KeywordEdit::setGbkText(std::string_view gbk) {
  KillTimer(parent_, timerId());
  timerArmed_ = false;
  pending_.clear();
  pending_.shrink_to_fit();
  if (endHidden_) {
    SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
    endHidden_ = false;
  }
  SetWindowTextW(edit_, gbkToWide(gbk).c_str());
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
  RedrawWindow(edit_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void KeywordEdit::appendGbk(std::string_view gbk) {
  // Each append converts on its own, so a lone lead byte at the end of one
  // never pairs with the first byte of the next.
  const std::wstring wide = gbkToWide(gbk);
  if (wide.empty()) return;
  if (isWholeList(wide)) {
    // A list handed over whole (import, de-duplicate) goes in now, in one
    // insertion, and the end is shown once: the box is complete when the
    // command goes on to its message.
    flush();
    if (GetWindowTextLengthW(edit_) == 0) {
      // Into an empty box (import after clearing, de-duplicate) the text
      // goes as a whole new text, the control's fastest way in (Wine's
      // EDIT takes a quarter longer for the same text as a replacement
      // of the empty selection); then the caret goes to its end.
      if (!endHidden_) {
        SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
        endHidden_ = true;
      }
      SetWindowTextW(edit_, wide.c_str());
      const LRESULT length = SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0);
      SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), length);
      SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
      ValidateRect(edit_, nullptr);
    } else {
      insertPiece(wide);
    }
    KillTimer(parent_, timerId());
    timerArmed_ = false;
    showEnd();
    return;
  }
  pending_ += wide;
  // When the stream outruns the control, the caller waits for a piece to
  // go in; otherwise the timer gathers what follows.
  if (pending_.size() > kMostPending) {
    insert(kPieceSize);
    if (GetTickCount64() >= nextShowAt_) showEnd();
  }
  armTimer();
}

void KeywordEdit::flush() {
  insert(pending_.size());
  armTimer();
}

void KeywordEdit::onTimer() {
  KillTimer(parent_, timerId());
  timerArmed_ = false;
  insert(kPieceSize);
  if (GetTickCount64() >= nextShowAt_) showEnd();
  armTimer();
}

void KeywordEdit::armTimer() {
  if (timerArmed_ || (pending_.empty() && !endHidden_)) return;
  const ULONGLONG now = GetTickCount64();
  ULONGLONG wait = kGatherMs;
  if (pending_.empty() && nextShowAt_ > now) wait = nextShowAt_ - now;
  SetTimer(parent_, timerId(), static_cast<UINT>(wait), nullptr);
  timerArmed_ = true;
}

void KeywordEdit::insert(size_t most) {
  if (pending_.empty()) return;
  // A piece ends after a line break where one is near, so that the lines
  // shown are whole.
  size_t count = std::min(most, pending_.size());
  if (count < pending_.size()) {
    const size_t lineEnd = pending_.rfind(L'\n', count - 1);
    if (lineEnd != std::wstring::npos && lineEnd > 0) count = lineEnd + 1;
  }
  // A piece never ends between the two halves of a surrogate pair.
  if (count < pending_.size() && IS_HIGH_SURROGATE(pending_[count - 1]) && count > 1) --count;
  const std::wstring piece = pending_.substr(0, count);
  pending_.erase(0, count);
  if (pending_.empty()) pending_.shrink_to_fit();
  insertPiece(piece);
}

bool KeywordEdit::isWholeList(std::wstring_view wide) {
  // A collected keyword comes as one line with its CR LF; more than one
  // line, or more than a piece, is a list.
  const size_t firstLineEnd = wide.find(L'\n');
  return wide.size() > kPieceSize ||
         (firstLineEnd != std::wstring_view::npos && firstLineEnd + 1 < wide.size());
}

void KeywordEdit::insertPiece(const std::wstring& piece) {
  // Redraw stays off until showEnd: the insertion skips its own repaints.
  if (!endHidden_) {
    SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
    endHidden_ = true;
  }
  const LRESULT length = SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
  // Wine's EDIT asks for a repaint even with redraw off; showEnd asks
  // again when the time has come.
  ValidateRect(edit_, nullptr);
}

void KeywordEdit::showEnd() {
  if (!endHidden_) return;
  SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
  endHidden_ = false;
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  // The repaint comes with the next idle moment; timedProc notes its cost.
  RedrawWindow(edit_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

}  // namespace platform::win32
