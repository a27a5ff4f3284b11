#include "platform/win32/keyword_edit_win32.h"

#include "platform/win32/window_text_win32.h"

namespace platform::win32 {
namespace {

// Appends this close together share one insertion.
constexpr UINT kGatherMs = 15;
// A steady stream never waits longer than this to be shown, even when the
// timer message is held back by the stream's own messages.
constexpr ULONGLONG kLongestHoldMs = 50;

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
  pending_.clear();
  pendingSince_ = 0;
  SetWindowTextW(edit_, gbkToWide(gbk).c_str());
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
}

void KeywordEdit::appendGbk(std::string_view gbk) {
  // Each append converts on its own, so a lone lead byte at the end of one
  // never pairs with the first byte of the next.
  const std::wstring wide = gbkToWide(gbk);
  if (wide.empty()) return;
  const ULONGLONG now = GetTickCount64();
  if (pending_.empty()) {
    pendingSince_ = now;
    SetTimer(parent_, timerId(), kGatherMs, nullptr);
  }
  pending_ += wide;
  if (now - pendingSince_ >= kLongestHoldMs) flush();
}

void KeywordEdit::flush() {
  KillTimer(parent_, timerId());
  if (pending_.empty()) return;
  const LRESULT length = SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0);
  // With redraw off the insertion skips its own repaints; one repaint of
  // the box and its scroll bar follows.
  SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pending_.c_str()));
  SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
  RedrawWindow(edit_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  pending_.clear();
  pending_.shrink_to_fit();
  pendingSince_ = 0;
}

}  // namespace platform::win32
