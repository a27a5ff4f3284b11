// Conversions between GBK (code page 936) and UTF-8: the one codec
// service of the operating system that the text layer builds on.
//
// Backends: glibc iconv on Linux ("GBK", where byte 0x80 is the euro
// sign), MultiByteToWideChar / WideCharToMultiByte with code page 936 and
// invalid-character checking on Windows. Any thread may call at any time.
#pragma once

#include <memory>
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

// One direction of the conversions above kept ready for many small texts
// in a row (the GBK tables of the text layer are built from some 24,000
// characters): its set-up is paid once, not once per text. Results are
// exactly those of gbkToUtf8 / utf8ToGbk. One thread at a time.
class TextConverter {
 public:
  enum class Direction { GbkToUtf8, Utf8ToGbk };

  explicit TextConverter(Direction direction);
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  // Puts the whole of in, converted, into out (its capacity is reused) and
  // returns true; false, with out unspecified, unless every byte converts.
  bool convert(std::string_view in, std::string& out);

 private:
  struct State;  // the backend's
  std::unique_ptr<State> state_;
};

}  // namespace platform
