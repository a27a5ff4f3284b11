#include "platform/win32/window_text_win32.h"

#include <windows.h>

#include <climits>
#include <cstddef>

#include "text/gbk.h"

namespace platform::win32 {
namespace {

std::wstring utf8ToWideOnce(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
  return wide;
}

std::string wideToUtf8Once(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string utf8(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

// A list of a million lines is converted a slice at a time, so that the
// UTF-8 in between never exists whole beside the input and the result.
constexpr size_t kSlice = size_t{1} << 20;

// Where a slice of GBK from `from` may end: after a byte below 0x40,
// which is neither a lead nor a trail byte, so that the next byte is
// decoded afresh exactly as in one pass; the whole rest if there is none.
size_t gbkSliceEnd(std::string_view gbk, size_t from) {
  if (gbk.size() - from <= kSlice) return gbk.size();
  for (size_t end = from + kSlice; end > from; --end) {
    if (static_cast<unsigned char>(gbk[end - 1]) < 0x40) return end;
  }
  return gbk.size();
}

// Where a slice of UTF-16 from `from` may end: never inside a surrogate
// pair.
size_t wideSliceEnd(std::wstring_view wide, size_t from) {
  if (wide.size() - from <= kSlice) return wide.size();
  const size_t end = from + kSlice;
  return IS_HIGH_SURROGATE(wide[end - 1]) ? end - 1 : end;
}

}  // namespace

// Through UTF-8 with the text layer's tables, which are built from code
// page 936 without its private-use and best-fit mappings; UTF-8 <-> UTF-16
// is the system's, and exact. Two passes over the slices: the first
// counts, so the result is allocated once at its size.
std::wstring gbkToWide(std::string_view gbk) {
  gbk = gbk.substr(0, gbk.find('\0'));
  if (gbk.size() <= kSlice) return utf8ToWideOnce(text::gbkToDisplay(gbk));
  size_t total = 0;
  for (size_t from = 0, end = 0; from < gbk.size(); from = end) {
    end = gbkSliceEnd(gbk, from);
    const std::string utf8 = text::gbkToDisplay(gbk.substr(from, end - from));
    if (utf8.size() > INT_MAX) return {};
    total += static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0));
  }
  std::wstring wide(total, L'\0');
  size_t used = 0;
  for (size_t from = 0, end = 0; from < gbk.size() && used < total; from = end) {
    end = gbkSliceEnd(gbk, from);
    const std::string utf8 = text::gbkToDisplay(gbk.substr(from, end - from));
    used += static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                    wide.data() + used, static_cast<int>(total - used)));
  }
  wide.resize(used);
  return wide;
}

std::string wideToGbk(std::wstring_view wide) {
  if (wide.size() <= kSlice) return text::displayToGbk(wideToUtf8Once(wide));
  std::string gbk;
  // No character takes more than two GBK bytes per UTF-16 unit.
  gbk.reserve(2 * wide.size());
  for (size_t from = 0, end = 0; from < wide.size(); from = end) {
    end = wideSliceEnd(wide, from);
    gbk += text::displayToGbk(wideToUtf8Once(wide.substr(from, end - from)));
  }
  return gbk;
}

std::wstring utf8ToWide(std::string_view utf8) { return utf8ToWideOnce(utf8); }

std::string wideToUtf8(std::wstring_view wide) { return wideToUtf8Once(wide); }

}  // namespace platform::win32
