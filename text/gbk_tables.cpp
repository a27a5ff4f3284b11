// Builds the GBK tables by converting each candidate byte and byte pair
// with the platform's codec and keeping those that convert back to the
// same bytes. Two converters serve all candidates, so building pays two
// conversion set-ups, not two per character.
#include "text/gbk_tables.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace text::detail {
namespace {

// The code point of utf8 when it is exactly one character in U+0080 to
// U+FFFF; 0 otherwise.
uint16_t singleBmpCode(const std::string& utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.size() == 2 && (s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
    return static_cast<uint16_t>((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
  }
  if (utf8.size() == 3 && (s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 &&
      (s[2] & 0xC0) == 0x80) {
    return static_cast<uint16_t>((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
  }
  return 0;
}

class Probe {
 public:
  // The BMP code point that gbk decodes to and that encodes back to
  // exactly gbk; 0 otherwise.
  uint16_t roundTrip(std::string_view gbk) {
    if (!decode_.convert(gbk, utf8_)) return 0;
    const uint16_t code = singleBmpCode(utf8_);
    if (code == 0 || !encode_.convert(utf8_, back_) || back_ != gbk) return 0;
    return code;
  }

 private:
  platform::TextConverter decode_{platform::TextConverter::Direction::GbkToUtf8};
  platform::TextConverter encode_{platform::TextConverter::Direction::Utf8ToGbk};
  std::string utf8_;
  std::string back_;
};

std::unique_ptr<GbkTables> buildTables() {
  auto tables = std::make_unique<GbkTables>();
  Probe probe;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    const char one[1] = {static_cast<char>(lead)};
    const uint16_t code = probe.roundTrip(std::string_view(one, 1));
    if (code != 0 && tables->codeToGbk[code] == 0) {
      tables->singleToCode[lead - 0x80] = code;
      tables->codeToGbk[code] = static_cast<uint16_t>(lead);
    }
  }
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const uint16_t code = probe.roundTrip(std::string_view(pair, 2));
      if (code == 0 || tables->codeToGbk[code] != 0) continue;
      tables->pairToCode[(lead - 0x80) * 256 + trail] = code;
      tables->codeToGbk[code] = static_cast<uint16_t>(lead << 8 | trail);
    }
  }
  return tables;
}

}  // namespace

const GbkTables& gbkTables() {
  static const std::unique_ptr<GbkTables> tables = buildTables();
  return *tables;
}

}  // namespace text::detail
