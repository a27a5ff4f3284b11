#include "platform/wininet/request_text.h"

#include <algorithm>
#include <cstdlib>

namespace platform::wininet {
namespace {

// "host[:port]" with the scheme's default port; nothing when either is bad.
std::optional<Target> authority(bool secure, std::string_view text) {
  Target target;
  target.secure = secure;
  target.port = secure ? 443 : 80;
  const size_t colon = text.find(':');
  target.host = asciiLower(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string_view digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    target.port = std::atoi(std::string(digits).c_str());
  }
  if (!validHost(target.host) || !validPort(target.port)) return std::nullopt;
  return target;
}

}  // namespace

std::string headerTextWithoutFraming(std::string_view headerText) {
  std::string out;
  for (const std::string_view line : callerHeaderLines(headerText)) {
    out.append(line);
    out += "\r\n";
  }
  return out;
}

std::string addedLine(std::string_view line) {
  line = withoutLineEnd(line);
  return isFramingLine(line) ? std::string() : std::string(line);
}

std::optional<Target> redirectTarget(const Target& current, std::string_view location) {
  location = trimBlanks(location);
  if (location.empty()) return std::nullopt;
  // A fragment names a place inside the answer and never goes on the
  // request line; a Location of a fragment alone keeps the current target.
  location = location.substr(0, location.find('#'));
  if (location.empty()) return current;
  bool secure = current.secure;
  std::string_view rest;
  if (startsWithNoCase(location, "http://")) {
    secure = false;
    rest = location.substr(7);
  } else if (startsWithNoCase(location, "https://")) {
    secure = true;
    rest = location.substr(8);
  } else if (location.starts_with("//")) {
    rest = location.substr(2);
  } else {
    Target target = current;
    if (location.front() == '/') {
      target.path = requestPath(location);
      return target;
    }
    const size_t scheme = location.find_first_of(":/?");
    if (scheme != std::string_view::npos && location[scheme] == ':') return std::nullopt;
    const std::string_view base = std::string_view(current.path).substr(0, current.path.find('?'));
    // "?query" replaces the query of the current path; any other relative
    // path replaces the last segment of it, its leading "./" and "../"
    // stepping through the folders (up to the root at most). Dot segments
    // further on go out as written, as in every path.
    if (location.front() == '?') {
      target.path = requestPath(std::string(base) + std::string(location));
      return target;
    }
    std::string folder(base.substr(0, base.rfind('/') + 1));
    for (;;) {
      if (location.starts_with("./")) {
        location.remove_prefix(2);
      } else if (location.starts_with("../")) {
        location.remove_prefix(3);
        if (folder.size() > 1) folder.erase(folder.rfind('/', folder.size() - 2) + 1);
      } else {
        break;
      }
    }
    target.path = requestPath(folder + std::string(location));
    return target;
  }
  const size_t slash = rest.find_first_of("/?");
  std::optional<Target> target = authority(secure, rest.substr(0, slash));
  if (!target) return std::nullopt;
  target->path = requestPath(slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash));
  return target;
}

bool cookieAllowed(std::string_view host, std::string_view name, std::string_view data) {
  if (!cookiePartsValid(host, name, data)) return false;
  size_t pos = data.find(';');
  while (pos != std::string_view::npos && pos < data.size()) {
    const size_t next = data.find(';', pos + 1);
    const std::string_view attribute =
        trimBlanks(data.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1));
    pos = next;
    const size_t equals = attribute.find('=');
    if (asciiLower(trimBlanks(attribute.substr(0, equals))) != "domain" || equals == std::string_view::npos) {
      continue;
    }
    std::string wanted = asciiLower(trimBlanks(attribute.substr(equals + 1)));
    if (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
    if (wanted.empty()) continue;
    if (!hostWithinDomain(host, wanted)) return false;
  }
  return true;
}

std::string_view cookieHost(std::string_view url) {
  if (startsWithNoCase(url, "http://")) url.remove_prefix(7);
  return url.substr(0, url.find_first_of("/:"));
}

}  // namespace platform::wininet
