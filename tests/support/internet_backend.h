// Which internet backend a test binary links, and the one table of what
// the backends put on the wire differently on purpose: libcurl sends
// exactly what platform/internet.h lists, WinInet sends what it makes of
// that (platform/wininet/internet_wininet.cpp lists the differences).
// Tests read their backend's row instead of keeping a copy per backend.
// The Windows test build defines VANTREL_INTERNET_WININET.
#pragma once

#include <string_view>

namespace testsupport {

enum class InternetBackend { Curl, WinInet };

#ifdef VANTREL_INTERNET_WININET
inline constexpr InternetBackend kInternetBackend = InternetBackend::WinInet;
#else
inline constexpr InternetBackend kInternetBackend = InternetBackend::Curl;
#endif

struct WireRules {
  const char* name;
  // The head of a request, part by part: line (the request line), added
  // (the lines of addRequestHeader), host, length (Content-Length), agent
  // (User-Agent), nocache (Cache-Control: no-cache), given (the header text
  // of the send).
  std::string_view order;
  // A method other than "GET" as written (so also "get", and a POST
  // without a body) carries "Content-Length: 0" when it has no body, and
  // "Cache-Control: no-cache".
  bool marksOtherMethods;
  // A line of addRequestHeader goes out with exactly one space after its
  // colon.
  bool respacesAddedLines;
  // The queried header block is rebuilt from the parsed lines: one space
  // after each colon, no trailing spaces.
  bool rebuildsHeaderBlock;
  // Through a proxy the request line's absolute URL names port 80.
  bool proxyLineNamesPort80;
  // Through a proxy a Proxy-Connection line may come along.
  bool mayAddProxyConnection;
  // Credentials go out only in answer to a 401 challenge (else with the
  // first request).
  bool credentialsAfterChallenge;
};

// One row per backend, in the order of InternetBackend. Not on the wire,
// so not a column: WinInet's cookie store keeps a cookie with an expiry
// after the process ends, libcurl's lives as long as the process.
inline constexpr WireRules kWireRules[] = {
    // name     order                                        other  space  block  :80    P-C    401
    {"libcurl", "line host agent given added length",         false, false, false, false, false, false},
    {"WinInet", "line added host length agent nocache given", true,  true,  true,  true,  true,  true},
};

inline constexpr const WireRules& wireRules(InternetBackend backend) {
  return kWireRules[static_cast<int>(backend)];
}

}  // namespace testsupport
