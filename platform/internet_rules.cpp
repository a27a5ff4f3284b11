/*
 * Implements the shared text rules with plain byte loops over std::string_view and no locale
 * functions, so bytes above 0x7F pass through case folding and comparison unchanged.
 * Case-insensitive checks all go through lowerChar, and the parsers hand back either views into
 * the caller's text or fresh copies, keeping no state between calls.
 */
#include "platform/internet_rules.h"

#include <algorithm>

namespace platform {
namespace {

// Only 'A' to 'Z' change, so a byte above 0x7F, negative as a signed char, is never altered.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerChar(c);
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerChar(text[i]) != lowerChar(prefix[i])) return false;
  }
  return true;
}

// Returns a view into text, so it is valid only while the caller's buffer is.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Any ':' or bracket is outside the allowed set, so an IPv6 literal or "host:80" is refused here.
bool validHost(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
  });
}

bool validPort(int32_t port) { return port > 0 && port <= 65535; }

std::string requestPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // find returns npos when there is no '#', and substr(0, npos) then keeps the whole path.
  for (const char c : path.substr(0, path.find('#'))) {
    const auto byte = static_cast<unsigned char>(c);
    // Example: byte 0xC4 gives '%', kHex[0xC] = 'C' and kHex[4] = '4', so "%C4"; a space becomes
    // "%20".
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  // Added after encoding, so an empty path or one such as "#top" becomes "/".
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

bool isFramingLine(std::string_view line) {
  return startsWithNoCase(line, "content-length:") || startsWithNoCase(line, "transfer-encoding:");
}

// Only CR LF separates lines, so a lone LF stays inside a line. Example: "A: 1\r\n\r\nB: 2" yields
// "A: 1" and "B: 2", the empty line dropped. When the last line lacks CR LF, end is the size and
// start moves past it, ending the loop.
std::vector<std::string_view> callerHeaderLines(std::string_view headerText) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < headerText.size()) {
    size_t end = headerText.find("\r\n", start);
    if (end == std::string_view::npos) end = headerText.size();
    const std::string_view line = headerText.substr(start, end - start);
    if (!line.empty() && !isFramingLine(line)) lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Strips any run of CR and LF, so "X: 1\r\n\r" gives "X: 1".
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Example: "a:1 http=h:80" keeps "a:1" as fallback and then returns "h:80". The scheme comparison
// is case-sensitive, so "HTTP=h:80" is skipped.
std::string httpProxyFrom(std::string_view list) {
  std::string fallback;
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && isSpace(list[pos])) ++pos;
    size_t end = pos;
    while (end < list.size() && !isSpace(list[end])) ++end;
    const std::string_view entry = list.substr(pos, end - pos);
    const size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // Only the first entry without a scheme is kept, and a later http entry still wins over it.
      if (fallback.empty()) fallback = std::string(entry);
    } else if (entry.substr(0, equals) == "http") {
      std::string_view value = entry.substr(equals + 1);
      if (value.empty()) {  // "http= host:port": the value is the next word
        size_t next = end;
        while (next < list.size() && isSpace(list[next])) ++next;
        size_t nextEnd = next;
        while (nextEnd < list.size() && !isSpace(list[nextEnd])) ++nextEnd;
        value = list.substr(next, nextEnd - next);
      }
      // A value holding '=', such as "http= ftp=x:21" where the next word is another entry, is not
      // taken and the scan continues.
      if (value.find('=') == std::string_view::npos) return std::string(value);
    }
    pos = end;
  }
  return fallback;
}

bool cookiePartsValid(std::string_view host, std::string_view name, std::string_view data) {
  if (host.empty() || name.empty()) return false;
  for (const std::string_view part : {host, name, data}) {
    if (part.find_first_of("\t\r\n") != std::string_view::npos) return false;
  }
  return true;
}

// Only host is lowered, so domain must already be lower case. The dot before domain matches
// "a.example.com" against "example.com" but not "xexample.com".
bool hostWithinDomain(std::string_view host, std::string_view domain) {
  const std::string ownHost = asciiLower(host);
  return ownHost == domain || ownHost.ends_with("." + std::string(domain));
}

}  // namespace platform
