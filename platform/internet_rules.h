// Text rules of the internet layer that need no HTTP client: which hosts
// and ports are accepted, how a path is written on the request line, which
// caller header lines are dropped, the HTTP proxy out of a proxy list, and
// the checks a cookie passes before it is stored. Both internet backends
// (platform/curl and platform/wininet) use them, so they answer alike.
// Pure functions, std only, callable from any thread. Internal to the
// internet backends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ASCII letters lowered, or raised; every other byte (GBK too) unchanged.
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

// Whether text begins with prefix, ASCII letters in any case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// text without its leading and trailing spaces and tabs.
std::string_view trimBlanks(std::string_view text);

// Host names only (letters, digits, '-', '.', '_'): a host part such as
// "host?x=1" must never reach the request as a host with a query.
bool validHost(std::string_view host);

// 1 to 65535; 0 would mean a client's default port.
bool validPort(int32_t port);

// The path as it stands on the request line: without its "#fragment",
// bytes that cannot stand there (controls, space, DEL and every byte above
// 0x7F, so GBK too) as %XX in upper-case hex, and a leading "/" when
// missing. The HTTP clients
// would otherwise encode the high bytes themselves (libcurl in lower case,
// WinInet after reading them in the ANSI code page).
std::string requestPath(std::string_view path);

// Content-Length and Transfer-Encoding lines (any case): the message
// framing belongs to the HTTP client, never to the caller.
bool isFramingLine(std::string_view line);

// The lines of the caller's CR LF separated header text, in order, without
// empty lines and framing lines; views into headerText.
std::vector<std::string_view> callerHeaderLines(std::string_view headerText);

// One header line without its trailing CR and LF characters.
std::string_view withoutLineEnd(std::string_view line);

// The proxy for plain HTTP out of a list such as "http=host:80 ftp=x:21";
// an entry without "scheme=" serves every scheme; "http= host:80" (a space
// after "=") names the next word. Empty when the list names none.
std::string httpProxyFrom(std::string_view list);

// Whether a cookie's parts can be stored at all: host and name not empty,
// no tab or line break in host, name or data.
bool cookiePartsValid(std::string_view host, std::string_view name, std::string_view data);

// Whether host (any case) lies within domain, given in lower case without
// a leading dot: the domain itself or one of its subdomains.
bool hostWithinDomain(std::string_view host, std::string_view domain);

}  // namespace platform
