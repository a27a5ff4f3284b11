// The encoding of an imported file, told from its start; see imported_text.h.
#include "listcmd/imported_text.h"

#include <optional>
#include <string>

#include "text/unicode_to_gbk.h"

namespace listcmd {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// The converted text up to its first NUL byte, cut in place.
text::Text upToFirstNul(std::string converted) {
  const size_t nul = converted.find('\0');
  if (nul != std::string::npos) converted.resize(nul);
  return converted;
}

}  // namespace

text::Text importedTextToGbk(std::string_view fileBytes) {
  if (fileBytes.starts_with(kUtf8Mark)) {
    return upToFirstNul(text::utf8ToGbkLossy(fileBytes.substr(kUtf8Mark.size())));
  }
  if (fileBytes.starts_with(kUtf16LittleEndianMark)) {
    return upToFirstNul(text::utf16ToGbkLossy(fileBytes.substr(kUtf16LittleEndianMark.size()),
                                              text::ByteOrder::LittleEndian));
  }
  if (fileBytes.starts_with(kUtf16BigEndianMark)) {
    return upToFirstNul(text::utf16ToGbkLossy(fileBytes.substr(kUtf16BigEndianMark.size()),
                                              text::ByteOrder::BigEndian));
  }
  if (std::optional<std::string> converted = text::wellFormedUtf8ToGbk(fileBytes)) {
    return upToFirstNul(std::move(*converted));
  }
  return text::bytesToText(fileBytes);
}

}  // namespace listcmd
