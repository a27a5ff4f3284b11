// Text rules of the WinInet internet backend that need no WinInet: which
// hosts and ports are accepted, how a path is written on the request line,
// which caller lines are dropped, the HTTP proxy out of a proxy list, where
// a redirect leads and whether a cookie may be stored. Pure functions,
// callable from any thread. Internal to platform/wininet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::wininet {

// Host names only (letters, digits, '-', '.', '_'): a host part such as
// "host?x=1" must never reach the request as a host with a query.
bool validHost(std::string_view host);

// 1 to 65535; WinInet takes a 16-bit port and 0 means its default.
bool validPort(int32_t port);

// The path as it stands on the request line: bytes that cannot stand
// there (controls, space, DEL and every byte above 0x7F, so GBK too) as
// %XX in upper-case hex, and a leading "/" when missing. WinInet would
// otherwise read the bytes in the ANSI code page.
std::string requestPath(std::string_view path);

// The caller's header text without empty lines and without Content-Length
// and Transfer-Encoding lines (framing belongs to the HTTP client), each
// line ending in CR LF.
std::string headerTextWithoutFraming(std::string_view headerText);

// One header line without its line end; empty when it is a framing line.
std::string addedLine(std::string_view line);

// The proxy for plain HTTP out of a list such as "http=host:80 ftp=x:21";
// an entry without "scheme=" serves every scheme; "http= host:80" (a space
// after "=") names the next word. Empty when the list names none.
std::string httpProxyFrom(std::string_view list);

// Where a request goes.
struct Target {
  bool secure = false;  // https
  std::string host;
  int32_t port = 80;
  std::string path;  // as on the request line
};

// The target of a Location value seen from current: absolute http(s)
// URLs, "//host/path", "/path" and relative paths. Nothing for another
// scheme or a bad host or port.
std::optional<Target> redirectTarget(const Target& current, std::string_view location);

// Whether a cookie may be stored for host: host and name not empty, no tab
// or line break in host, name or data, and a domain attribute (if any)
// that covers host.
bool cookieAllowed(std::string_view host, std::string_view name, std::string_view data);

// The host of "http://host[:port][/...]" (or of "host..."); empty if none.
std::string_view cookieHost(std::string_view url);

}  // namespace platform::wininet
