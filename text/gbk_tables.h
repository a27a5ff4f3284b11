// The GBK <-> Unicode tables behind gbkToDisplay and displayToGbk.
//
// Built once, on first use, by asking the platform's codec about every GBK
// byte and byte pair. Only characters that survive the trip both ways enter the
// tables, so that text shown in the window converts back to exactly the
// bytes it came from. Immutable after construction: any thread may read.
// Internal to vt_text.
#pragma once

#include <array>
#include <cstdint>

namespace text::detail {

struct GbkTables {
  // Code point of the pair (lead, trail), indexed (lead - 0x80) * 256 +
  // trail; 0 when the pair is not a GBK character that round-trips.
  std::array<uint16_t, 128 * 256> pairToCode{};
  // Code point of a byte >= 0x80 standing alone as a character (glibc's
  // GBK reads 0x80 as the euro sign); 0 when none.
  std::array<uint16_t, 128> singleToCode{};
  // GBK bytes of a BMP code point: a value <= 0xFF is one byte, a larger
  // value is lead << 8 | trail; 0 when not in the tables.
  std::array<uint16_t, 65536> codeToGbk{};
};

// The process-wide tables (built on first call, thread-safe).
const GbkTables& gbkTables();

// Writes the GBK bytes of code (>= 0x80) at out and returns the end, or
// returns null and writes nothing when the tables do not hold code.
inline char* putTableGbk(char* out, char32_t code, const GbkTables& tables) {
  const uint16_t gbk = code < 0x10000 ? tables.codeToGbk[code] : 0;
  if (gbk == 0) return nullptr;
  if (gbk > 0xFF) *out++ = static_cast<char>(gbk >> 8);
  *out++ = static_cast<char>(gbk & 0xFF);
  return out;
}

}  // namespace text::detail
