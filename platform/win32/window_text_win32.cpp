#include "platform/win32/window_text_win32.h"

#include <windows.h>

#include <climits>

#include "text/gbk.h"

namespace platform::win32 {
namespace {

std::wstring utf8ToWideOnce(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
  return wide;
}

std::string wideToUtf8Once(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string utf8(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

}  // namespace

// Through UTF-8 with the text layer's tables, which are built from code
// page 936 without its private-use and best-fit mappings; UTF-8 <-> UTF-16
// is the system's, and exact.
std::wstring gbkToWide(std::string_view gbk) {
  return utf8ToWideOnce(text::gbkToDisplay(gbk.substr(0, gbk.find('\0'))));
}

std::string wideToGbk(std::wstring_view wide) { return text::displayToGbk(wideToUtf8Once(wide)); }

std::wstring utf8ToWide(std::string_view utf8) { return utf8ToWideOnce(utf8); }

std::string wideToUtf8(std::wstring_view wide) { return wideToUtf8Once(wide); }

}  // namespace platform::win32
