// Conversions between texts and numbers or truth values: textToNumber,
// toText, toHexText, bytesToText.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "text/text.h"

namespace text {
namespace {

// The text with the full-width forms of ASCII (0xA3 0xA1..0xA3 0xFE) turned
// into their one-byte equivalents; stops at any other two-byte character,
// which can never be part of a number.
std::string asciiForms(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isLeadByte(c)) {
      result.push_back(static_cast<char>(c));
      continue;
    }
    const auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c != 0xA3 || trail < 0xA1 || trail > 0xFE) break;
    result.push_back(static_cast<char>(trail - 0x80));
    ++i;
  }
  return result;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipDigits(const std::string& s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// What strtod gives for a number that from_chars reports out of range:
// HUGE_VAL when its first significant digit stands at a decimal exponent of
// 0 or more (too large), 0 otherwise (too small).
double outOfRange(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t i = e + 1;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    for (; i < number.size(); ++i) {
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
    }
    if (negative) exponent = -exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return 0.0;
  const int64_t position = first < point ? static_cast<int64_t>(point - first - 1)
                                         : -static_cast<int64_t>(first - point);
  return position + exponent >= 0 ? HUGE_VAL : 0.0;
}

// Parses a number already checked to be [sign] digits [. digits] [exponent]
// with a decimal point whatever the process locale is (the window toolkit
// sets the user's locale, whose decimal point may be a comma). Correctly
// rounded like strtod; out of range gives +-HUGE_VAL or a signed zero as
// strtod does.
double parseCLocale(const std::string& number) {
  const bool negative = !number.empty() && number[0] == '-';
  const size_t begin = (!number.empty() && (number[0] == '+' || number[0] == '-')) ? 1 : 0;
  double value = 0.0;
  const char* first = number.data() + begin;
  const char* last = number.data() + number.size();
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    value = outOfRange(std::string_view(first, static_cast<size_t>(last - first)));
  }
  return negative ? -value : value;
}

}  // namespace

double textToNumber(std::string_view text) {
  const std::string s = asciiForms(text);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  const size_t begin = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t intEnd = skipDigits(s, i);
  bool anyDigit = intEnd > i;
  i = intEnd;
  if (i < s.size() && s[i] == '.') {
    const size_t fracEnd = skipDigits(s, i + 1);
    anyDigit = anyDigit || fracEnd > i + 1;
    i = fracEnd;
  }
  if (!anyDigit) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t expEnd = skipDigits(s, j);
    if (expEnd > j) i = expEnd;
  }
  return parseCLocale(s.substr(begin, i - begin));
}

Text toText(int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Text(buffer, result.ptr);
}

Text toText(bool value) { return value ? "\xD5\xE6" : "\xBC\xD9"; }  // 真 / 假

Text toText(const ByteSequence& bytes) { return bytesToText(bytes.view()); }

Text bytesToText(const ByteSequence& bytes) { return bytesToText(bytes.view()); }

Text bytesToText(std::string_view bytes) {
  return Text(bytes.substr(0, bytes.find('\0')));
}

Text toHexText(int32_t value) {
  char buffer[16];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(value), 16);
  Text hex(buffer, result.ptr);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return hex;
}

}  // namespace text
