/*
 * Converts UTF-8 to UTF-16 and back through the system's code page calls, each in two passes: the
 * first measures, the second fills a string allocated at exactly that size. toWide rejects
 * malformed input with nullopt, while toUtf8 answers empty or oversized input with an empty
 * string.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace platform::win32 {

std::optional<std::wstring> toWide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // The system calls take int lengths, so longer input is refused instead of being cut short.
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int inLength = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, wide.data(),
                          length) != length) {
    return std::nullopt;
  }
  return wide;
}

std::string toUtf8(std::wstring_view wide) {
  // Unlike toWide, no failure is reported here: an empty or over-long input simply gives "".
  if (wide.empty() || wide.size() > INT_MAX) return std::string();
  const int inLength = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace platform::win32
