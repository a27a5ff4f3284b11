// Unicode text from outside (files other programs wrote: UTF-8, UTF-16)
// turned into GBK, keeping what GBK can hold and marking the rest.
//
// A character GBK cannot hold becomes one "?": anything outside the BMP,
// the private-use area (code page 936's user-defined pairs count as not
// converting, as in the codec), and every BMP character the codec of
// platform/text_codec.h does not encode; no look-alike is ever put in its
// place (À stays "?", never A). The characters GBK holds come out exactly
// as the codec encodes them, through the GBK tables built from it, so both
// platforms give the same bytes. Line ends and NUL bytes pass through as
// they are. Pure functions; any thread may call at any time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// utf8 as GBK. Each byte that is not part of a well-formed UTF-8 sequence
// (a stray continuation byte, a sequence cut short, an overlong form, an
// encoded surrogate, a lead byte beyond U+10FFFF) becomes one "?", and the
// reading goes on at the next byte. The result is never longer than utf8.
std::string utf8ToGbkLossy(std::string_view utf8);

// The same for text that must be UTF-8 to be read as such: nullopt as soon
// as a byte is not part of a well-formed sequence (nothing is converted
// then); otherwise exactly utf8ToGbkLossy(utf8).
std::optional<std::string> wellFormedUtf8ToGbk(std::string_view utf8);

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 code units, two bytes each in the given order, as GBK. A
// surrogate pair is one character outside the BMP: one "?". A surrogate
// without its partner becomes one "?", and so does a last byte left
// without a partner (an odd length); the units around them are kept.
// The result is never longer than utf16.
std::string utf16ToGbkLossy(std::string_view utf16, ByteOrder order);

}  // namespace text
