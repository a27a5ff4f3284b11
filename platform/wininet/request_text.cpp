#include "platform/wininet/request_text.h"

#include <algorithm>
#include <cstdlib>

namespace platform::wininet {
namespace {

char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerChar(c);
  return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerChar(text[i]) != lowerChar(prefix[i])) return false;
  }
  return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool framingLine(std::string_view line) {
  return startsWithNoCase(line, "content-length:") || startsWithNoCase(line, "transfer-encoding:");
}

// "host[:port]" with the scheme's default port; nothing when either is bad.
std::optional<Target> authority(bool secure, std::string_view text) {
  Target target;
  target.secure = secure;
  target.port = secure ? 443 : 80;
  const size_t colon = text.find(':');
  target.host = lowered(text.substr(0, colon));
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
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

std::string headerTextWithoutFraming(std::string_view headerText) {
  std::string out;
  size_t start = 0;
  while (start < headerText.size()) {
    size_t end = headerText.find("\r\n", start);
    if (end == std::string_view::npos) end = headerText.size();
    const std::string_view line = headerText.substr(start, end - start);
    if (!line.empty() && !framingLine(line)) {
      out.append(line);
      out += "\r\n";
    }
    start = end + 2;
  }
  return out;
}

std::string addedLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return framingLine(line) ? std::string() : std::string(line);
}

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
      if (value.find('=') == std::string_view::npos) return std::string(value);
    }
    pos = end;
  }
  return fallback;
}

std::optional<Target> redirectTarget(const Target& current, std::string_view location) {
  location = trimmed(location);
  if (location.empty()) return std::nullopt;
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
    const size_t scheme = location.find_first_of(":/?#");
    if (scheme != std::string_view::npos && location[scheme] == ':') return std::nullopt;
    const std::string_view base = std::string_view(current.path).substr(0, current.path.find('?'));
    target.path = requestPath(std::string(base.substr(0, base.rfind('/') + 1)) + std::string(location));
    return target;
  }
  const size_t slash = rest.find_first_of("/?#");
  std::optional<Target> target = authority(secure, rest.substr(0, slash));
  if (!target) return std::nullopt;
  target->path = requestPath(slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash));
  return target;
}

bool cookieAllowed(std::string_view host, std::string_view name, std::string_view data) {
  if (host.empty() || name.empty()) return false;
  for (const std::string_view part : {host, name, data}) {
    if (part.find_first_of("\t\r\n") != std::string_view::npos) return false;
  }
  size_t pos = data.find(';');
  while (pos != std::string_view::npos && pos < data.size()) {
    const size_t next = data.find(';', pos + 1);
    const std::string_view attribute =
        trimmed(data.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1));
    pos = next;
    const size_t equals = attribute.find('=');
    if (lowered(trimmed(attribute.substr(0, equals))) != "domain" || equals == std::string_view::npos) {
      continue;
    }
    std::string wanted = lowered(trimmed(attribute.substr(equals + 1)));
    if (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
    if (wanted.empty()) continue;
    const std::string ownHost = lowered(host);
    if (ownHost != wanted && !ownHost.ends_with("." + wanted)) return false;
  }
  return true;
}

std::string_view cookieHost(std::string_view url) {
  if (startsWithNoCase(url, "http://")) url.remove_prefix(7);
  return url.substr(0, url.find_first_of("/:"));
}

}  // namespace platform::wininet
