// KeywordList (编辑框2) on Windows: a native multi-line EDIT control that
// hands out GBK bytes.
//
// The control holds UTF-16; the text crosses code page 936 at this edge,
// so valid GBK reads back as the bytes last set or appended and a
// character the user typed that GBK cannot hold reads back as "?".
// Lines wrap (no horizontal scroll bar), Enter inserts CR LF, the text
// limit is the control's largest.
//
// Appends are gathered: under Wine every insertion into a visible EDIT
// costs a repaint of about 10 ms (far more at a million lines), so appends
// that arrive in quick succession wait in a pending buffer and go in with
// one insertion and one repaint, when a short timer fires or when the
// oldest one has waited long enough. Every read and replace of the text
// sees all of them first. The owner forwards its WM_TIMER for timerId().
// UI thread only.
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
  // Inserts every pending append now.
  void flush();
  // The owner calls flush() when its WM_TIMER carries this identifier.
  static constexpr UINT_PTR timerId() { return 0x4B45; }

 private:
  HWND parent_;
  HWND edit_;
  std::wstring pending_;
  ULONGLONG pendingSince_ = 0;  // GetTickCount64 of the oldest pending append
};

}  // namespace platform::win32
