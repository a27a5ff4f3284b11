// Windows backend of the GBK / UTF-8 codec: code page 936 through
// MultiByteToWideChar and WideCharToMultiByte with invalid-character
// checking, via UTF-16.
//
// Code page 936 is Microsoft's GBK. It also maps the user-defined pairs
// (leads AA-AF and F8-FE, the free cells of rows A1-A9, D7FA-D7FE: 2149
// pairs under Wine) and, on Windows itself, the
// single byte 0xFF to the private use area U+E000..U+F8FF, which glibc's
// "GBK" rejects. A result holding such a character therefore fails, both
// ways; with that rule Wine's code page 936 answers every single byte,
// every byte pair and every BMP character exactly as glibc 2.36's iconv
// does (0x80 is the euro sign U+20AC in both).
#include "platform/text_codec.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

constexpr UINT kGbk = 936;

bool isPrivateUse(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }

std::optional<std::wstring> decode(UINT codePage, std::string_view bytes) {
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int inLength = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, wide.data(),
                          length) != length) {
    return std::nullopt;
  }
  return wide;
}

// wide in GBK; nullopt when a character has no GBK form. WC_NO_BEST_FIT_CHARS
// keeps Windows from substituting a look-alike, and the used-default flag
// catches every character that became the default "?".
std::optional<std::string> encodeGbk(std::wstring_view wide) {
  const int inLength = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), inLength,
                                         nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string gbk(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), inLength, gbk.data(), length,
                          nullptr, &usedDefault) != length ||
      usedDefault) {
    return std::nullopt;
  }
  return gbk;
}

std::optional<std::string> encodeUtf8(std::wstring_view wide) {
  const int inLength = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), inLength,
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string utf8(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), inLength, utf8.data(),
                          length, nullptr, nullptr) != length) {
    return std::nullopt;
  }
  return utf8;
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  const std::optional<std::wstring> wide = decode(kGbk, gbk);
  if (!wide || std::any_of(wide->begin(), wide->end(), isPrivateUse)) return std::nullopt;
  return encodeUtf8(*wide);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  const std::optional<std::wstring> wide = decode(CP_UTF8, utf8);
  if (!wide || std::any_of(wide->begin(), wide->end(), isPrivateUse)) return std::nullopt;
  return encodeGbk(*wide);
}

}  // namespace platform
