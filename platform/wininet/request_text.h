// Text rules of the WinInet internet backend that need no WinInet: the
// caller's header text as WinInet takes it, where a redirect leads and
// whether a cookie may be stored. The rules shared with the libcurl backend
// (hosts, ports, request paths, framing lines, the proxy list) are in
// platform/internet_rules.h. Pure functions, callable from any thread.
// Internal to platform/wininet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/internet_rules.h"

namespace platform::wininet {

// The caller's header text without empty lines and without Content-Length
// and Transfer-Encoding lines (framing belongs to the HTTP client), each
// line ending in CR LF.
std::string headerTextWithoutFraming(std::string_view headerText);

// One header line without its line end; empty when it is a framing line.
std::string addedLine(std::string_view line);

// Where a request goes.
struct Target {
  bool secure = false;  // https
  std::string host;
  int32_t port = 80;
  std::string path;  // as on the request line
};

// The target of a Location value seen from current: absolute http(s)
// URLs, "//host/path", "/path", "?query" (the current path with that
// query) and relative paths (leading "./" and "../" resolved, as libcurl
// does); a "#fragment" is dropped. Nothing for another
// scheme or a bad host or port.
std::optional<Target> redirectTarget(const Target& current, std::string_view location);

// Whether a cookie may be stored for host: host and name not empty, no tab
// or line break in host, name or data, and a domain attribute (if any)
// that covers host.
bool cookieAllowed(std::string_view host, std::string_view name, std::string_view data);

// The host of "http://host[:port][/...]" (or of "host..."); empty if none.
std::string_view cookieHost(std::string_view url);

}  // namespace platform::wininet
