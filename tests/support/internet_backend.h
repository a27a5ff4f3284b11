// Which internet backend a test binary links, for the few expectations
// that depend on what the backend puts on the wire: libcurl sends exactly
// what platform/internet.h lists, WinInet sends what it makes of that
// (platform/wininet/internet_wininet.cpp lists the differences). The
// Windows test build defines VANTREL_INTERNET_WININET.
#pragma once

namespace testsupport {

enum class InternetBackend { Curl, WinInet };

#ifdef VANTREL_INTERNET_WININET
inline constexpr InternetBackend kInternetBackend = InternetBackend::WinInet;
#else
inline constexpr InternetBackend kInternetBackend = InternetBackend::Curl;
#endif

}  // namespace testsupport
