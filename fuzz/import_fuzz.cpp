// Fuzz target for what an imported file becomes (listcmd/imported_text.h)
// and the UTF-8 / UTF-16 to GBK conversions under it.
//
// The input is the file. Besides never crashing: the result holds no NUL
// and is never longer than the file; a file without a mark that is not
// well-formed UTF-8 imports exactly as it stands; the table-driven
// conversions agree with the platform's codec (GBK that decodes, and
// UTF-16 without lone halves, through iconv).
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "listcmd/imported_text.h"
#include "platform/text_codec.h"
#include "text/text.h"
#include "text/unicode_to_gbk.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool hasMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

void checkImport(std::string_view file) {
  const text::Text imported = listcmd::importedTextToGbk(file);
  check(imported.find('\0') == std::string::npos);
  check(imported.size() <= file.size());
  const std::optional<std::string> utf8 = text::wellFormedUtf8ToGbk(file);
  if (!hasMark(file)) {
    check(imported == (utf8 ? text::bytesToText(*utf8) : text::bytesToText(file)));
  }
  if (utf8) check(*utf8 == text::utf8ToGbkLossy(file));
}

// GBK that the codec decodes comes back, through the tables, as the codec
// encodes it again.
void checkAgainstCodec(std::string_view gbk) {
  const std::optional<std::string> utf8 = platform::gbkToUtf8(gbk);
  if (!utf8) return;
  const std::optional<std::string> back = platform::utf8ToGbk(*utf8);
  check(back.has_value());
  check(text::utf8ToGbkLossy(*utf8) == *back);
  check(text::wellFormedUtf8ToGbk(*utf8) == back);
}

// UTF-16 that iconv takes whole reads as its UTF-8 does.
void checkUtf16AgainstIconv(std::string_view utf16) {
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  check(cd != reinterpret_cast<iconv_t>(-1));
  std::string utf8(utf16.size() * 2, '\0');
  char* in = const_cast<char*>(utf16.data());
  size_t inLeft = utf16.size() & ~size_t{1};
  char* out = utf8.data();
  size_t outLeft = utf8.size();
  const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return;
  utf8.resize(utf8.size() - outLeft);
  check(text::utf16ToGbkLossy(utf16.substr(0, utf16.size() & ~size_t{1}),
                              text::ByteOrder::LittleEndian) == text::utf8ToGbkLossy(utf8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  checkImport(file);
  checkAgainstCodec(file);
  checkUtf16AgainstIconv(file);
  const std::string lossy = text::utf16ToGbkLossy(file, text::ByteOrder::BigEndian);
  check(lossy.size() <= file.size());
  return 0;
}
