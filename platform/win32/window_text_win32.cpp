#include "platform/win32/window_text_win32.h"

#include <windows.h>

#include <climits>

namespace platform::win32 {
namespace {

constexpr UINT kGbkCodePage = 936;

std::wstring toWide(UINT codePage, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int size = static_cast<int>(bytes.size());
  const int count = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), count);
  return wide;
}

std::string fromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  // UTF-8 takes no default character; code page 936 uses its own, "?".
  const int count = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string bytes(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), count, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring gbkToWide(std::string_view gbk) {
  return toWide(kGbkCodePage, gbk.substr(0, gbk.find('\0')));
}

std::string wideToGbk(std::wstring_view wide) { return fromWide(kGbkCodePage, wide); }

std::wstring utf8ToWide(std::string_view utf8) { return toWide(CP_UTF8, utf8); }

std::string wideToUtf8(std::wstring_view wide) { return fromWide(CP_UTF8, wide); }

}  // namespace platform::win32
