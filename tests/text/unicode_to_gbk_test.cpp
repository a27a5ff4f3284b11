// UTF-8 and UTF-16 from files into GBK: what each bad byte or unit
// becomes, and, for every BMP character, agreement with the platform's
// codec (run on Linux over iconv and under Wine over code page 936).
#include "text/unicode_to_gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text_codec.h"

namespace text {
namespace {

using namespace std::string_literals;

// Encodes a BMP code point as one to three UTF-8 bytes. For U+00E9: 0xC0|(0xE9>>6) gives 0xC3, and
// 0x80|(0xE9&0x3F) gives 0xA9.
std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Every BMP character converts to exactly the codec's bytes, or to "?"
// where the codec has none: the same answer on every platform, with no
// look-alike put in for a missing character.
TEST(UnicodeToGbk, EveryBmpCharacterAsTheCodecEncodesItOrQuestionMark) {
  // The platform codec supplies the expected bytes, and all three converters under test must match
  // it character by character.
  platform::TextConverter codec(platform::TextConverter::Direction::Utf8ToGbk);
  std::string expected;
  int held = 0;
  // Starts at 1: NUL is covered by the rows of the tests below.
  for (char32_t c = 1; c < 0x10000; ++c) {
    // Surrogate code points are skipped here. As lone UTF-16 units they belong to the UTF-16 test
    // below.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = utf8Of(c);
    // A character the codec cannot encode must come out as exactly one "?", with no look-alike.
    if (codec.convert(utf8, expected)) {
      ++held;
    } else {
      expected = "?";
    }
    const char16_t unit = static_cast<char16_t>(c);
    // The same character as one UTF-16 unit in both byte orders: U+4E2D gives bytes 2D 4E
    // little-endian and 4E 2D big-endian.
    const std::string little{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    const std::string big{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    // Puts the failing code point's number into the failure message.
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_EQ(utf8ToGbkLossy(utf8), expected);
    ASSERT_EQ(utf16ToGbkLossy(little, ByteOrder::LittleEndian), expected);
    ASSERT_EQ(utf16ToGbkLossy(big, ByteOrder::BigEndian), expected);
  }
  EXPECT_EQ(held, 127 + 21792);  // ASCII after NUL, and the characters of GBK
}

TEST(UnicodeToGbk, Utf8BadBytesEachBecomeOneQuestionMark) {
  const struct {
    const char* label;
    std::string utf8;
    std::string gbk;
    bool wellFormed;
  } rows[] = {
      {"with CR LF and LF", "\xE6\x9C\xBA\r\n\xE6\xA2\xB0\n", "\xBB\xFA\r\n\xD0\xB5\n", true},
      {"euro sign is one byte", "\xE2\x82\xAC", "\x80", true},
      {"NUL passes through", "a\0b"s, "a\0b"s, true},
      {"outside the BMP is one character", "\xF0\x9F\x98\x80" "a", "?a", true},
      {"cut short at the end", "ab\xE6\x9C", "ab??", false},
      {"cut short before ASCII", "\xE6\x9C" "a", "??a", false},
      {"stray continuation byte", "\x80" "a", "?a", false},
      {"overlong slash", "\xC0\xAF", "??", false},
      {"overlong three-byte form", "\xE0\x80\xAF", "???", false},
      {"encoded surrogate", "\xED\xA0\x80", "???", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????", false},
      {"byte FF", "\xFF", "?", false},
      {"GBK bytes read as UTF-8", "\xD6\xD0\xCE\xC4", "????", false},
      {"bad byte between characters", "\xE6\x9C\xBA\xFE\xE6\xA2\xB0", "\xBB\xFA?\xD0\xB5", false},
  };
  // The lossy converter always gives row.gbk. The strict one gives the same bytes only for
  // well-formed input, and nullopt otherwise.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(utf8ToGbkLossy(row.utf8), row.gbk);
    EXPECT_EQ(wellFormedUtf8ToGbk(row.utf8),
              row.wellFormed ? std::optional<std::string>(row.gbk) : std::nullopt);
  }
  // Empty input counts as well formed and gives an empty string, not nullopt.
  EXPECT_EQ(wellFormedUtf8ToGbk(""), "");
  // One bad byte after 100000 good ones still makes the whole text rejected.
  EXPECT_EQ(wellFormedUtf8ToGbk(std::string(100000, 'a') + "\xFF"), std::nullopt)
      << "a bad byte far into the text";
}

TEST(UnicodeToGbk, Utf16LoneHalvesAndAnOddByteEachBecomeOneQuestionMark) {
  const struct {
    const char* label;
    std::string little;  // UTF-16LE bytes
    std::string gbk;
  } rows[] = {
      {"characters and CR LF", "\x3A\x67\xB0\x68\r\0\n\0"s, "\xBB\xFA\xD0\xB5\r\n"},
      {"pair outside the BMP", "\x3D\xD8\x00\xDE" "a\0"s, "?a"},
      {"high half before a letter", "\x3D\xD8" "a\0"s, "?a"},
      {"high half at the end", "a\0\x3D\xD8"s, "a?"},
      {"low half alone", "\x00\xDE" "a\0"s, "?a"},
      {"two high halves, then a pair", "\x3D\xD8\x3D\xD8\x3D\xD8\x00\xDE"s, "???"},
      {"odd last byte", "a\0b"s, "a?"},
      {"one byte", "a", "?"},
      {"NUL unit passes through", "a\0\0\0b\0"s, "a\0b"s},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Every lone half, and an odd last byte, becomes exactly one "?".
    EXPECT_EQ(utf16ToGbkLossy(row.little, ByteOrder::LittleEndian), row.gbk);
    std::string big = row.little;
    // Swapping each byte pair gives the big-endian form. An odd last byte stays where it is:
    // "a\0b" becomes "\0ab", which still reads as "a" plus a lone byte.
    for (size_t k = 0; k + 1 < big.size(); k += 2) std::swap(big[k], big[k + 1]);
    EXPECT_EQ(utf16ToGbkLossy(big, ByteOrder::BigEndian), row.gbk);
  }
}

}  // namespace
}  // namespace text
