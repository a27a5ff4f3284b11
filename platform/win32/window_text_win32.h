// Text conversions at the edge of the native window: the logic's GBK bytes
// and UTF-8 paths on one side, the controls' UTF-16 on the other.
//
// GBK crosses the same way as into the Qt list box (text/gbk.h): every
// character GBK knows becomes its own code point, and a byte that does
// not decode as GBK (a stray trail byte, a lone lead byte, half of an
// unknown pair) is carried as the private code point text::kRawByteBase +
// byte, which UTF-16 holds as a surrogate pair (U+10FF80..U+10FFFF are
// DBFF DF80..DBFF DFFF). So wideToGbk(gbkToWide(x)) is x, byte for byte,
// for every x without NUL. On the way back a character GBK cannot hold
// (a typed emoji, an accented Latin letter, an unpaired surrogate) becomes
// one "?": no best-fit look-alike, one "?" for a surrogate pair.
// Any thread may call.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The bytes of gbk up to its first NUL, as UTF-16.
std::wstring gbkToWide(std::string_view gbk);
// UTF-16 as GBK bytes; a character GBK cannot hold becomes "?".
std::string wideToGbk(std::wstring_view wide);

// UTF-8 as UTF-16; a malformed sequence becomes U+FFFD.
std::wstring utf8ToWide(std::string_view utf8);
// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string wideToUtf8(std::wstring_view wide);

}  // namespace platform::win32
