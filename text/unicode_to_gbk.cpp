// UTF-8 and UTF-16 to GBK; see unicode_to_gbk.h.
//
// Built for whole files of a million lines: runs of ASCII are copied
// sixteen bytes at a time, every other character is one look-up in the
// GBK tables (gbk_tables.h). Those hold every BMP character the codec
// encodes, as the codec encodes it (the tests ask the codec about every
// BMP character on each platform), so no character needs the codec here;
// a codec call per character would cost more than the whole file. No
// output buffer ever grows: a GBK character never takes more bytes than
// the same character in UTF-8 or UTF-16.
#include "text/unicode_to_gbk.h"

#include <cstdint>
#include <cstring>

#include "text/char_scan.h"
#include "text/gbk_tables.h"
#include "text/utf8_read.h"

namespace text {
namespace {

constexpr char kUnknown = '?';

// Writes the GBK form of a code point, or "?" when GBK cannot hold it.
inline char* putGbk(char* out, char32_t code, const detail::GbkTables& tables) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
    return out;
  }
  if (char* end = detail::putTableGbk(out, code, tables)) return end;
  *out++ = kUnknown;
  return out;
}

inline bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

enum class OnMalformed { MarkIt, GiveUp };

// utf8 as GBK into out; false (out unspecified) when giving up.
bool convertUtf8(std::string_view utf8, OnMalformed onMalformed, std::string& out) {
  out.clear();
  if (utf8.empty()) return true;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = detail::firstHighByte(s, 0, n);
  char32_t code = 0;
  // A text that is not UTF-8 mostly shows it at its first high byte: give
  // up there before paying for an output buffer.
  if (onMalformed == OnMalformed::GiveUp && i < n && detail::readUtf8(s, i, n, code) == 0) {
    return false;
  }
  const detail::GbkTables& tables = detail::gbkTables();
  out.resize(n);
  std::memcpy(out.data(), s, i);
  char* put = out.data() + i;
  while (i < n) {
    if (s[i] < 0x80) {
      const size_t high = detail::firstHighByte(s, i + 1, n);
      std::memcpy(put, s + i, high - i);
      put += high - i;
      i = high;
      continue;
    }
    // Most of a Chinese list: three bytes whose lead needs no range check
    // of its second byte (U+1000 to U+CFFF).
    if (s[i] >= 0xE1 && s[i] <= 0xEC && n - i >= 3 && isContinuation(s[i + 1]) &&
        isContinuation(s[i + 2])) {
      put = putGbk(put, static_cast<char32_t>((s[i] & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 |
                                              (s[i + 2] & 0x3F)),
                   tables);
      i += 3;
      continue;
    }
    const size_t length = detail::readUtf8(s, i, n, code);
    if (length == 0) {
      if (onMalformed == OnMalformed::GiveUp) return false;
      *put++ = kUnknown;
      ++i;
      continue;
    }
    put = putGbk(put, code, tables);
    i += length;
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return true;
}

inline bool isSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
inline bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string utf8ToGbkLossy(std::string_view utf8) {
  std::string out;
  convertUtf8(utf8, OnMalformed::MarkIt, out);
  return out;
}

std::optional<std::string> wellFormedUtf8ToGbk(std::string_view utf8) {
  std::string out;
  if (!convertUtf8(utf8, OnMalformed::GiveUp, out)) return std::nullopt;
  return out;
}

std::string utf16ToGbkLossy(std::string_view utf16, ByteOrder order) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf16.data());
  const size_t units = utf16.size() / 2;
  const size_t first = order == ByteOrder::BigEndian ? 0 : 1;  // the byte of the high half
  const auto unitAt = [&](size_t k) -> char32_t {
    return static_cast<char32_t>(s[2 * k + first] << 8 | s[2 * k + (1 - first)]);
  };
  const detail::GbkTables& tables = detail::gbkTables();
  std::string out(utf16.size(), '\0');
  char* put = out.data();
  for (size_t k = 0; k < units; ++k) {
    const char32_t unit = unitAt(k);
    if (!isSurrogate(unit)) {
      put = putGbk(put, unit, tables);
    } else {
      // Outside the BMP (a pair) or no character (a lone half): either
      // way GBK has nothing for it. A pair is one character, one "?".
      if (isHighSurrogate(unit) && k + 1 < units && isLowSurrogate(unitAt(k + 1))) ++k;
      *put++ = kUnknown;
    }
  }
  if (utf16.size() % 2 != 0) *put++ = kUnknown;
  out.resize(static_cast<size_t>(put - out.data()));
  return out;
}

}  // namespace text
