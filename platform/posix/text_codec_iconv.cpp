// glibc iconv backend of platform/text_codec.h ("GBK", where byte 0x80 is
// the euro sign). Each call and each converter has descriptors of its own,
// so any thread may convert at any time.
#include <optional>
#include <string>

#include "platform/posix/iconv_handle.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// A GBK character of one or two bytes never needs more than 3 bytes in
// UTF-8, and a UTF-8 character never fewer bytes than in GBK.
constexpr size_t kUtf8PerGbkByte = 3;
constexpr size_t kGbkPerUtf8Byte = 1;

bool convertWith(posix::IconvHandle& converter, std::string_view in, size_t outPerInByte,
                 std::string& out) {
  out.resize(in.size() * outPerInByte);
  if (in.empty()) return true;
  const long length = converter.convertAll(in, out.data(), out.size());
  if (length < 0) return false;
  out.resize(static_cast<size_t>(length));
  return true;
}

std::optional<std::string> convertOnce(const char* to, const char* from, std::string_view in,
                                       size_t outPerInByte) {
  posix::IconvHandle converter(to, from);
  std::string out;
  if (!convertWith(converter, in, outPerInByte, out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view gbk) {
  return convertOnce("UTF-8", "GBK", gbk, kUtf8PerGbkByte);
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
  return convertOnce("GBK", "UTF-8", utf8, kGbkPerUtf8Byte);
}

struct TextConverter::State {
  explicit State(bool toUtf8)
      : handle(toUtf8 ? "UTF-8" : "GBK", toUtf8 ? "GBK" : "UTF-8"),
        outPerInByte(toUtf8 ? kUtf8PerGbkByte : kGbkPerUtf8Byte) {}
  posix::IconvHandle handle;
  size_t outPerInByte;
};

TextConverter::TextConverter(Direction direction)
    : state_(std::make_unique<State>(direction == Direction::GbkToUtf8)) {}

TextConverter::~TextConverter() = default;

bool TextConverter::convert(std::string_view in, std::string& out) {
  return convertWith(state_->handle, in, state_->outPerInByte, out);
}

}  // namespace platform
