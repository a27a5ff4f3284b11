// Windows backend of the GBK / UTF-8 codec: code page 936 through
// MultiByteToWideChar and WideCharToMultiByte with invalid-character
// checking, via UTF-16.
//
// Code page 936 is Microsoft's GBK. It also maps the user-defined pairs
// (leads AA-AF and F8-FE, the free cells of rows A1-A9, D7FA-D7FE: 2149
// pairs under Wine) and, on Windows itself, the single byte 0xFF to the
// private use area U+E000..U+F8FF, which glibc's "GBK" rejects. A text
// holding such a character therefore fails, both ways; with that rule
// Wine's code page 936 answers every single byte, every byte pair and
// every BMP character exactly as glibc 2.36's iconv does (0x80 is the euro
// sign U+20AC in both).
#include "platform/text_codec.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

constexpr UINT kGbk = 936;

bool isPrivateUse(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// bytes in codePage into wide (its capacity reused); false unless every
// byte converts and no character is a private-use one.
bool decode(UINT codePage, std::string_view bytes, std::wstring& wide) {
  if (bytes.size() > INT_MAX) return false;
  const int inLength = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, wide.data(),
                          length) != length) {
    return false;
  }
  return std::none_of(wide.begin(), wide.end(), isPrivateUse);
}

// wide in codePage into out; false when a character has no form there.
// For GBK, WC_NO_BEST_FIT_CHARS keeps Windows from substituting a look-
// alike, and the used-default flag catches every character that became
// the default "?". (UTF-8 takes neither; it rejects lone surrogates.)
bool encode(UINT codePage, std::wstring_view wide, std::string& out) {
  const int inLength = static_cast<int>(wide.size());
  const bool gbk = codePage == kGbk;
  const DWORD flags = gbk ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultFlag = gbk ? &usedDefault : nullptr;
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), inLength, nullptr, 0,
                                         nullptr, usedDefaultFlag);
  if (length <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(length));
  return WideCharToMultiByte(codePage, flags, wide.data(), inLength, out.data(), length,
                             nullptr, usedDefaultFlag) == length &&
         !usedDefault;
}

bool convert(UINT from, UINT to, std::string_view in, std::wstring& wide, std::string& out) {
  if (in.empty()) {
    out.clear();
    return true;
  }
  return decode(from, in, wide) && encode(to, wide, out);
}

std::optional<std::string> convertOnce(UINT from, UINT to, std::string_view in) {
  std::wstring wide;
  std::string out;
  if (!convert(from, to, in, wide, out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
  return convertOnce(kGbk, CP_UTF8, gbk);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
  return convertOnce(CP_UTF8, kGbk, utf8);
}

struct TextConverter::State {
  UINT from;
  UINT to;
  std::wstring wide;  // reused between texts
};

TextConverter::TextConverter(Direction direction)
    : state_(direction == Direction::GbkToUtf8 ? std::make_unique<State>(State{kGbk, CP_UTF8, {}})
                                               : std::make_unique<State>(State{CP_UTF8, kGbk, {}})) {}

TextConverter::~TextConverter() = default;

bool TextConverter::convert(std::string_view in, std::string& out) {
  return platform::convert(state_->from, state_->to, in, state_->wide, out);
}

}  // namespace platform
