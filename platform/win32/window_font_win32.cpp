#include "platform/win32/window_font_win32.h"

#include <cwchar>

namespace platform::win32 {
namespace {

// In order of preference: the Windows faces first, then the ones a Linux
// machine running Wine usually has.
constexpr const wchar_t* kCandidateFaces[] = {
    L"Microsoft YaHei",  L"SimSun",          L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei",
    L"Noto Sans CJK SC", L"Droid Sans Fallback", L"NSimSun",
};
constexpr int kPointSize = 9;

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one match is enough
}

bool faceExists(HDC dc, const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(dc, &wanted, noteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

std::wstring pickFace() {
  HDC screen = GetDC(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : kCandidateFaces) {
    if (faceExists(screen, face)) {
      chosen = face;
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  // Without any of them the font mapper still picks a face with the
  // Chinese character set.
  return chosen.empty() ? std::wstring(L"SimSun") : chosen;
}

}  // namespace

UiFont::UiFont(int dpi) : face_(pickFace()) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(kPointSize, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(font.lfFaceName, face_.c_str(), LF_FACESIZE - 1);
  font_ = CreateFontIndirectW(&font);
}

UiFont::~UiFont() {
  if (font_ != nullptr) DeleteObject(font_);
}

}  // namespace platform::win32
