// Conversions between GBK (code page 936) and UTF-8: the one codec
// service of the operating system that the text layer builds on.
//
// Backends: glibc iconv on Linux ("GBK", where byte 0x80 is the euro
// sign), MultiByteToWideChar / WideCharToMultiByte with code page 936 and
// invalid-character checking on Windows. Any thread may call at any time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole of gbk as UTF-8, or nullopt unless every byte converts (a bad
// pair, a lone lead byte at the end). An empty input gives "".
std::optional<std::string> gbkToUtf8(std::string_view gbk);

// The whole of utf8 as GBK, or nullopt unless every character converts (a
// malformed sequence, a character that GBK cannot hold). An empty input
// gives "".
std::optional<std::string> utf8ToGbk(std::string_view utf8);

}  // namespace platform
