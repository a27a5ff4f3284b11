// UTF-8 <-> UTF-16 for the Windows API, whose calls take wide strings
// while Vantrel's paths and addresses are UTF-8. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// The UTF-16 form of utf8, or nullopt when utf8 is not well-formed
// (a path that cannot be named must not be turned into another one).
// An empty input gives L"".
std::optional<std::wstring> toWide(std::string_view utf8);

// The UTF-8 form of wide; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view wide);

}  // namespace platform::win32
