// The GBK / UTF-8 codec (platform/text_codec.h) on whichever backend the
// test binary links: glibc iconv in platform_tests, code page 936 in
// win32_tests (under Wine). One set of expectations for both: every answer
// and every failure is glibc 2.36's iconv "GBK", and the backends differ
// in none (code page 936's user-defined pairs, which iconv refuses, are
// refused on Windows too; no best-fit look-alike is ever put in for a
// character GBK lacks).
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/text_codec.h"

namespace {

using platform::gbkToUtf8;
using platform::TextConverter;
using platform::utf8ToGbk;

struct Row {
  const char* label;
  std::string gbk;
  std::string utf8;
};

TEST(CodecTest, ConvertsBothWays) {
  const Row rows[] = {
      {"empty", "", ""},
      {"ascii with controls", std::string("a b\r\n\t\0z", 9), std::string("a b\r\n\t\0z", 9)},
      {"two characters", "\xBB\xFA\xD0\xB5", "\xE6\x9C\xBA\xE6\xA2\xB0"},  // 机械
      {"euro sign, one byte", "\x80", "\xE2\x82\xAC"},
      {"middle dot", "\xA1\xA4", "\xC2\xB7"},
      {"mixed", "SEO\xD3\xC5\xBB\xAF 2", "SEO\xE4\xBC\x98\xE5\x8C\x96 2"},  // 优化
      {"compatibility ideograph", "\xFE\x4F", "\xEF\xA8\xA9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(gbkToUtf8(row.gbk), row.utf8);
    EXPECT_EQ(utf8ToGbk(row.utf8), row.gbk);
  }
}

TEST(CodecTest, TextThatDoesNotConvertCompletelyGivesNothing) {
  struct Bad {
    const char* label;
    std::string input;
  };
  const Bad gbkRows[] = {
      {"lone lead byte at the end", "ab\x81"},
      {"trail byte below the range", "\x81\x3F"},
      {"trail byte 0x7F", "\x81\x7F"},
      {"trail byte 0xFF", "\x81\xFF"},
      {"byte 0xFF", "\xFF"},
      {"start of a GB18030 four-byte form", "\x81\x30\x81\x30"},
      {"user-defined pair", "\xAA\xA1"},
      {"bad pair after good text", "\xBB\xFA\xD0\xB5\x81\x7F"},
  };
  for (const Bad& row : gbkRows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(gbkToUtf8(row.input), std::nullopt);
  }
  const Bad utf8Rows[] = {
      {"cut short", "ab\xE6\x9C"},
      {"stray continuation byte", "\x80"},
      {"overlong slash", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"Hangul syllable", "\xEA\xB0\x80"},
      {"outside the BMP", "\xF0\x9F\x98\x80"},
      {"private use", "\xEE\x80\x80"},
      {"A with macron", "\xC4\x80"},
      {"A with grave: no look-alike A", "\xC3\x80"},
      {"good text, then one character GBK lacks", "\xE6\x9C\xBA\xEA\xB0\x80"},
  };
  for (const Bad& row : utf8Rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(utf8ToGbk(row.input), std::nullopt);
  }
}

// Every single byte, every pair of a high lead byte and any trail byte, and
// every BMP character after ASCII, asked of the codec, written as lines
// "D <gbk hex> <utf-8 hex or ->" and "E <code point> <gbk hex or ->". The
// expected digest and counts are those of the same lines answered by
// glibc 2.36's iconv "GBK" on Debian 12.
std::string hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "-";
  std::string out;
  char two[3];
  for (unsigned char c : *bytes) {
    std::snprintf(two, sizeof two, "%02X", c);
    out += two;
  }
  return out;
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

struct Census {
  uint64_t digest = 0xcbf29ce484222325;  // FNV-1a, 64 bits
  int decoded = 0;
  int encoded = 0;
  void add(const std::string& line) {
    for (unsigned char c : line) digest = (digest ^ c) * 0x100000001b3;
  }
};

TEST(CodecTest, EveryByteEveryPairAndEveryCharacterAnswersAsGlibcIconv) {
  Census census;
  char head[16];
  const auto decode = [&](const std::string& gbk, const char* format, unsigned value) {
    const std::optional<std::string> utf8 = gbkToUtf8(gbk);
    if (utf8) ++census.decoded;
    std::snprintf(head, sizeof head, format, value);
    census.add(std::string("D ") + head + " " + hex(utf8) + "\n");
  };
  for (unsigned b = 0; b < 256; ++b) decode(std::string(1, static_cast<char>(b)), "%02X", b);
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      decode(pair, "%04X", lead << 8 | trail);
    }
  }
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::optional<std::string> gbk = utf8ToGbk(utf8Of(c));
    if (gbk) ++census.encoded;
    std::snprintf(head, sizeof head, "%04X", static_cast<unsigned>(c));
    census.add(std::string("E ") + head + " " + hex(gbk) + "\n");
  }
  EXPECT_EQ(census.decoded, 22049);  // 128 ASCII, the euro byte, 21920 pairs
  EXPECT_EQ(census.encoded, 21792);
  EXPECT_EQ(census.digest, 0xcca24fa2b008a6ccULL);
}

// A converter kept for many texts answers each exactly as the one-off
// calls do, whatever came before it (a failure, a longer text).
TEST(CodecTest, ConverterAnswersAsTheOneOffCalls) {
  TextConverter decoder(TextConverter::Direction::GbkToUtf8);
  TextConverter encoder(TextConverter::Direction::Utf8ToGbk);
  const std::string gbkTexts[] = {"\xBB\xFA\xD0\xB5 long first text", "\x81\x7F", "a", "",
                                  "\x80", "\xAA\xA1", "\xD3\xC5"};
  std::string out = "left over";
  for (const std::string& gbk : gbkTexts) {
    SCOPED_TRACE(gbk);
    const std::optional<std::string> once = gbkToUtf8(gbk);
    ASSERT_EQ(decoder.convert(gbk, out), once.has_value());
    if (once) {
      EXPECT_EQ(out, *once);
      std::string back = "left over";
      ASSERT_TRUE(encoder.convert(*once, back));
      EXPECT_EQ(back, gbk);
    }
  }
  EXPECT_FALSE(encoder.convert("\xEA\xB0\x80", out));  // Hangul: no GBK form
  EXPECT_FALSE(encoder.convert("\xC0\xAF", out));       // not UTF-8
}

TEST(CodecTest, LongTextRoundTripsByteForByte) {
  // Every pair that decodes and encodes back to itself, CR LF after each
  // (a pair that decodes to a character another pair also stands for comes
  // back as that other pair, as with iconv, so it is left out).
  std::string gbk;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = gbkToUtf8(pair);
      if (utf8 && utf8ToGbk(*utf8) == pair) gbk += pair + "\r\n";
    }
  }
  ASSERT_GT(gbk.size(), 80000u);
  const std::optional<std::string> utf8 = gbkToUtf8(gbk);
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(utf8ToGbk(*utf8), gbk);
}

}  // namespace
