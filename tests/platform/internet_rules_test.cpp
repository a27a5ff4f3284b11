// The internet text rules both backends share.
#include "platform/internet_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InternetRules, AsciiCaseAndBlanks) {
  // Only ASCII letters change case; bytes from 0x80 up, as in GBK, pass through untouched.
  EXPECT_EQ(platform::asciiLower("AbC-\xB0\xA1\xC4\xE3"), "abc-\xB0\xA1\xC4\xE3");  // GBK bytes stay
  EXPECT_EQ(platform::asciiUpper("post\xB0\xA1"), "POST\xB0\xA1");
  EXPECT_TRUE(platform::startsWithNoCase("LOCATION: /x", "location:"));
  EXPECT_FALSE(platform::startsWithNoCase("Loc", "location:"));
  // Spaces and tabs go from both ends only: the inner one stays, and the GBK full-width space A1
  // A1 is kept.
  EXPECT_EQ(platform::trimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(platform::trimBlanks("\xA1\xA1"), "\xA1\xA1");  // not an ASCII blank
}

TEST(InternetRules, HostsAndPorts) {
  // Letters, digits, '-', '_' and '.' pass; a query, a blank, a port, a slash or a user part fails
  // the host.
  EXPECT_TRUE(platform::validHost("www.Example-1_x.com"));
  for (const char* bad : {"", "host?x=1", "a b", "host:80", "h/x", "user@host"}) {
    EXPECT_FALSE(platform::validHost(bad)) << bad;
  }
  // Ports run from 1 to 65535; zero, 65536 and negatives fail.
  EXPECT_TRUE(platform::validPort(1));
  EXPECT_TRUE(platform::validPort(65535));
  EXPECT_FALSE(platform::validPort(0));
  EXPECT_FALSE(platform::validPort(65536));
  EXPECT_FALSE(platform::validPort(-80));
}

TEST(InternetRules, RequestPathEncodesWhatCannotStandOnTheLine) {
  const struct {
    std::string path, expected;
  } cases[] = {
      {"", "/"},
      {"s?wd=a", "/s?wd=a"},
      {"/s?wd=a b", "/s?wd=a%20b"},
      {"/s?wd=\xB0\xA1", "/s?wd=%B0%A1"},  // GBK, upper-case hex
      {"/\x7F\x1F", "/%7F%1F"},
      {"/already%2f", "/already%2f"},  // existing escapes stay as written
      {"/a?b=1#part", "/a?b=1"},
      {"#part", "/"},
  };
  // A leading '/' is added. Blanks, control bytes, 0x7F and bytes from 0x80 up become %XX in
  // upper-case hex, '%' stays, and everything from '#' on is dropped, so "#part" leaves "/".
  for (const auto& c : cases) EXPECT_EQ(platform::requestPath(c.path), c.expected) << c.path;
}

TEST(InternetRules, CallerHeaderLinesDropFramingAndEmptyLines) {
  // Lines split on CR LF. Empty lines and Content-Length or Transfer-Encoding, in any case, are
  // dropped, and the last line needs no line end.
  const std::vector<std::string_view> lines = platform::callerHeaderLines(
      "Host: x\r\n\r\ncontent-LENGTH: 5\r\nTransfer-Encoding: chunked\r\nX-A: 1\r\nX-B: 2");
  EXPECT_EQ(lines, (std::vector<std::string_view>{"Host: x", "X-A: 1", "X-B: 2"}));
  EXPECT_TRUE(platform::isFramingLine("Content-Length: 0"));
  EXPECT_FALSE(platform::isFramingLine("X-Content-Length: 0"));
  // Every trailing CR and LF is removed, here all three.
  EXPECT_EQ(platform::withoutLineEnd("X: 1\r\n\n"), "X: 1");
}

TEST(InternetRules, HttpProxyFromList) {
  const struct {
    std::string list, expected;
  } cases[] = {
      {"", ""},
      {"proxy:8080", "proxy:8080"},
      {"ftp=f:21 http=h:80", "h:80"},
      {"http= h:80 ftp=f:21", "h:80"},
      {"any:1 http=h:80", "h:80"},
      {"ftp=f:21", ""},
      {"https=s:443", ""},
  };
  // An http= entry wins over a bare one, and a bare entry alone is used as is. Spaces after '='
  // are skipped, and other schemes only, https included, give empty.
  for (const auto& c : cases) EXPECT_EQ(platform::httpProxyFrom(c.list), c.expected) << c.list;
}

TEST(InternetRules, CookieChecks) {
  EXPECT_TRUE(platform::cookiePartsValid("host", "n", "v; path=/"));
  EXPECT_FALSE(platform::cookiePartsValid("", "n", "v"));
  EXPECT_FALSE(platform::cookiePartsValid("host", "", "v"));
  EXPECT_FALSE(platform::cookiePartsValid("host", "n", "v\tw"));
  EXPECT_FALSE(platform::cookiePartsValid("host", "n\r\nX", "v"));

  // Case is ignored. The host must equal the domain or end in a dot followed by it, so
  // badexample.com fails.
  EXPECT_TRUE(platform::hostWithinDomain("WWW.Example.com", "example.com"));
  EXPECT_TRUE(platform::hostWithinDomain("example.com", "example.com"));
  EXPECT_FALSE(platform::hostWithinDomain("badexample.com", "example.com"));
  EXPECT_FALSE(platform::hostWithinDomain("example.com", "www.example.com"));
}

}  // namespace
