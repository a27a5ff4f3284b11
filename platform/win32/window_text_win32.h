// Text conversions at the edge of the native window: the logic's GBK bytes
// and UTF-8 paths on one side, the controls' UTF-16 on the other.
//
// GBK goes through code page 936, as a Chinese Windows does: a byte pair
// that is not GBK becomes whatever the code page makes of it, and a
// character that GBK cannot hold comes back as "?". Any thread may call.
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
std::string wideToUtf8(std::wstring_view wide);

}  // namespace platform::win32
