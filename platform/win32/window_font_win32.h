// The Chinese user-interface font of the native window: the first of a
// few well-known CJK faces that the system has, 9 points at the window's
// DPI. Owns the GDI font. UI thread only.
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

class UiFont {
 public:
  explicit UiFont(int dpi);
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  HFONT handle() const { return font_; }
  // The face asked for (the system may still substitute).
  const std::wstring& face() const { return face_; }

 private:
  std::wstring face_;
  HFONT font_ = nullptr;
};

}  // namespace platform::win32
