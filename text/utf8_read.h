// Reading one UTF-8 sequence, shared by the conversions to GBK.
// Internal to vt_text; pure, callable from any thread.
#pragma once

#include <cstddef>

namespace text::detail {

// Length of the well-formed UTF-8 sequence at s[i] and its code point, or
// 0 when the bytes there are not one (stray continuation, overlong form,
// surrogate, beyond U+10FFFF, cut short). REQUIRES: i < n.
inline size_t readUtf8(const unsigned char* s, size_t i, size_t n, char32_t& code) {
  const unsigned c = s[i];
  size_t length;
  char32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80, code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800, code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  if (n - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (s[i + k] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace text::detail
