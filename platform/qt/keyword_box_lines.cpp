#include "platform/qt/keyword_box_lines.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>

namespace platform {
namespace {

constexpr std::uint8_t kLineEnd = 0xFF;

// Units a byte adds to its line: lead bytes carry their character's units,
// continuation bytes none.
constexpr std::array<std::uint8_t, 256> unitTable() {
  std::array<std::uint8_t, 256> units{};
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n') {
      units[b] = kLineEnd;
    } else if (b == '\t') {
      units[b] = 8;
    } else if (b < 0x20 || b == 0x7F) {
      units[b] = 4;  // control character, drawn as its boxed name
    } else if (b < 0x80) {
      units[b] = 1;
    } else if (b < 0xC0) {
      units[b] = 0;  // continuation byte
    } else if (b == 0xC2) {
      units[b] = 4;  // U+0080..U+00BF: the C1 controls are drawn boxed too
    } else if (b == 0xE2) {
      units[b] = 2;  // U+2000..U+2FFF: symbols a colour emoji font may draw
    } else if (b < 0xF0) {
      units[b] = 1;
    } else {
      units[b] = 2;  // outside the BMP
    }
  }
  return units;
}

constexpr std::array<std::uint8_t, 256> kUnits = unitTable();

}  // namespace

LineUnits measureLineUnits(std::string_view utf8, long carried) {
  LineUnits result;
  long line = carried;
  for (const char c : utf8) {
    const std::uint8_t units = kUnits[static_cast<std::uint8_t>(c)];
    if (units == kLineEnd) {
      result.longest = std::max(result.longest, line);
      line = 0;
    } else {
      line += units;
    }
  }
  result.longest = std::max(result.longest, line);
  result.last = line;
  return result;
}

std::string_view boxTextRange(const QsciScintillaBase& box, long from, long to) {
  if (to <= from) return {};
  // The pointer comes back as the message's integer result.
  const auto address = static_cast<std::uintptr_t>(box.SendScintilla(
      QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
  if (address == 0) return {};
  return {reinterpret_cast<const char*>(address), static_cast<std::size_t>(to - from)};
}

}  // namespace platform
