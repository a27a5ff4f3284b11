// KeywordList (编辑框2) on Windows: a native multi-line EDIT control that
// hands out GBK bytes.
//
// The control holds UTF-16; the text crosses at this edge as
// window_text_win32.h describes, so the bytes read back are exactly the
// bytes last set or appended (a byte that is not GBK rides as a private
// code point) and a character the user typed that GBK cannot hold reads
// back as one "?". Lines wrap (no horizontal scroll bar), Enter inserts
// CR LF, the text limit is the control's largest.
//
// A list handed over whole (an append of more than one line or of more
// than a piece, as import and de-duplicate make) goes in at once: one
// insertion with redraw off, then the end is shown once.
//
// Collected keywords, one line per append, are gathered: under Wine every
// insertion into a visible EDIT costs a repaint of about 10 ms, growing
// with the length of the list, so appends that arrive in quick succession
// wait in a pending buffer and go in together when a short timer fires, a
// bounded piece at a time. The control is repainted to show the end after
// an insertion, but at most once per rest period that grows with what the
// last repaint cost; in between, the control's redraw stays off. A caller
// that outruns the control waits for a piece to go in. Every read and
// replace of the text sees all appends first. The owner forwards its
// WM_TIMER for timerId(). UI thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win32 {

class KeywordEdit {
 public:
  // Creates the control as child `id` of parent at the given outer
  // rectangle (client coordinates of parent, already scaled).
  KeywordEdit(HWND parent, int id, RECT place, HFONT font);
  KeywordEdit(const KeywordEdit&) = delete;
  KeywordEdit& operator=(const KeywordEdit&) = delete;

  HWND handle() const { return edit_; }

  // The whole text as GBK, with every append made so far.
  std::string gbkText();
  // Replaces the whole text (up to the first NUL); not undoable. Appends
  // still pending are overtaken by the new text, so they are dropped.
  void setGbkText(std::string_view gbk);
  // Appends at the very end whatever the user selected, caret after it,
  // scrolled to it; not undoable. The text counts up to its first NUL.
  void appendGbk(std::string_view gbk);
  // Inserts every pending append now (the repaint may follow later).
  void flush();
  // The owner calls onTimer() when its WM_TIMER carries timerId().
  void onTimer();
  static constexpr UINT_PTR timerId() { return 0x4B45; }

 private:
  // Inserts up to `most` pending UTF-16 units in one go, with redraw off.
  void insert(size_t most);
  // Inserts piece at the end in one insertion, with redraw off.
  void insertPiece(const std::wstring& piece);
  // More than one line, or more than a gathered piece: a whole list.
  static bool isWholeList(std::wstring_view wide);
  // Redraw on, caret scrolled into view, repainted now.
  void showEnd();
  // Sets the timer when something is pending or not yet shown.
  void armTimer();
  // The control's procedure, wrapped: times each repaint.
  static LRESULT CALLBACK timedProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

  HWND parent_;
  HWND edit_;
  WNDPROC controlProc_ = nullptr;
  std::wstring pending_;
  bool timerArmed_ = false;
  bool endHidden_ = false;     // redraw off since an insertion
  ULONGLONG nextShowAt_ = 0;   // GetTickCount64 before which showEnd waits:
                               // set after each repaint from what it cost
};

}  // namespace platform::win32
