// What a fetch puts on the wire: the fixed header lines, caller headers,
// methods, bodies, cookies and proxies, seen by the loopback server.
// libcurl sends exactly the lines given, in their order; WinInet puts
// them in its own order with lines of its own (see
// platform/wininet/internet_wininet.cpp), so a few rows spell out its
// bytes as well, exact on each backend.
#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_page.h"
#include "fetch/fetch_worker.h"
#include "platform/internet.h"
#include "tests/support/common.h"
#include "tests/support/http_server.h"
#include "tests/support/internet_backend.h"

namespace {

using fetch::FetchOptions;
using testsupport::HttpExchange;
using testsupport::HttpRequest;
using testsupport::HttpServer;
using testsupport::InternetBackend;
using testsupport::kInternetBackend;

constexpr bool kWinInet = kInternetBackend == InternetBackend::WinInet;

const std::string kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

class FetchRequestTest : public ::testing::Test {
 protected:
  HttpServer server{[](const HttpRequest&, HttpExchange& out) {
    out.write(testsupport::httpResponse(200, "body"));
  }};

  std::string host() const { return "Host: " + server.hostPort() + "\r\n"; }
  static std::string agent() { return "User-Agent: " + std::string(fetch::kAgentText) + "\r\n"; }
  std::string head() const { return host() + agent(); }
  std::string lastRaw() const {
    const auto requests = server.requests();
    return requests.empty() ? std::string() : requests.back().raw;
  }
};

TEST_F(FetchRequestTest, UrlOnlyGetSendsTheFixedLinesAndNothingElse) {
  const std::string url = server.url("/s?wd=%C4%E3");
  EXPECT_EQ(fetch::fetchPage(url).bytes, "body");
  EXPECT_EQ(lastRaw(), "GET /s?wd=%C4%E3 HTTP/1.1\r\n" + head() + kAccept + "Referer: " + url +
                           "\r\nAccept-Language: zh-cn\r\n\r\n");
}

TEST_F(FetchRequestTest, CallerHeadersAndBodiesByMethod) {
  const std::string url = server.url("/p");
  // WinInet's lines for every method other than "GET" as written: its
  // Content-Length right after Host, Cache-Control after User-Agent.
  const auto framing = [](const char* length) {
    return "HOST" + std::string("Content-Length: ") + length + "\r\nAGENT" +
           "Cache-Control: no-cache\r\n";
  };
  struct Row {
    const char* label;
    const char* verb;
    const char* postData;
    const char* headers;
    const char* cookies;
    std::string expectedAfterHead;  // with URL for the Referer value
    // WinInet's bytes after the request line where they differ, with HOST,
    // AGENT and URL for the Host line, the User-Agent line and the URL.
    std::string wininet = "";
  } rows[] = {
      {"lower-case accept suppresses Accept", "", "", "accept: text/html\r\n", "",
       "accept: text/html\r\nReferer: URL\r\nAccept-Language: zh-cn\r\n\r\n"},
      {"X-Accept: also suppresses it", "GET", "", "X-Accept: 1\r\n", "",
       "X-Accept: 1\r\nReferer: URL\r\nAccept-Language: zh-cn\r\n\r\n"},
      {"caller Referer and Accept-Language win", "get", "",
       "Referer: mine\r\nAccept-Language: en\r\n", "",
       "Referer: mine\r\nAccept-Language: en\r\n" + kAccept + "\r\n",
       framing("0") + "Referer: mine\r\nAccept-Language: en\r\n" + kAccept + "\r\n"},
      {"post without data: no body, no framing lines", "POST", "", "", "",
       kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n\r\n",
       framing("0") + kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n\r\n"},
      {"post with data: Content-Length 7 despite the caller's", "post", "a=1&b=2",
       "Content-Length: 3\r\n", "",
       kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2",
       framing("7") + kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=2"},
      {"caller Content-Type kept", "POST", "x", "Content-Type: text/plain\r\n", "",
       "Content-Type: text/plain\r\n" + kAccept +
           "Referer: URL\r\nAccept-Language: zh-cn\r\nContent-Length: 1\r\n\r\nx",
       framing("1") + "Content-Type: text/plain\r\n" + kAccept +
           "Referer: URL\r\nAccept-Language: zh-cn\r\n\r\nx"},
      {"cookies of spaces only send no Cookie line", "", "", "", " \xA1\xA1 ",
       kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n\r\n"},
      // WinInet puts an added line first and keeps one space after the colon.
      {"cookies go last, unchanged", "", "", "", " a=1; b=2",
       kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\nCookie:  a=1; b=2\r\n\r\n",
       "Cookie: a=1; b=2\r\nHOSTAGENT" + kAccept + "Referer: URL\r\nAccept-Language: zh-cn\r\n\r\n"},
  };
  const auto fill = [&](std::string text) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"HOST", host()}, {"AGENT", agent()}, {"URL", url}}) {
      if (const size_t at = text.find(name); at != std::string::npos) {
        text.replace(at, name.size(), value);
      }
    }
    return text;
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.label);
    FetchOptions options;
    options.verb = row.verb;
    options.postData = row.postData;
    options.headers = row.headers;
    options.cookies = row.cookies;
    EXPECT_EQ(fetch::fetchPage(url, options).bytes, "body");
    const std::string expected = kWinInet && !row.wininet.empty()
                                     ? fill(row.wininet)
                                     : head() + fill(row.expectedAfterHead);
    const std::string method = *row.verb ? row.verb : "GET";
    EXPECT_EQ(lastRaw(), method + " /p HTTP/1.1\r\n" + expected);
  }
}

TEST_F(FetchRequestTest, OtherMethodsSendNothingAndCloseEveryHandle) {
  const platform::InternetHandle before = platform::openInternetSession("probe", "");
  EXPECT_EQ(fetch::fetchPage(server.url("/put"), "PUT").bytes, "");
  const platform::InternetHandle after = platform::openInternetSession("probe", "");
  EXPECT_EQ(after - before, 4) << "the worker opened its three handles";
  for (platform::InternetHandle h = before + 1; h < after; ++h) {
    EXPECT_FALSE(platform::isInternetHandleOpen(h)) << h;
  }
  platform::closeInternetHandle(before);
  platform::closeInternetHandle(after);
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(FetchRequestTest, ProxyTextSendsTheRequestThroughThatProxy) {
  HttpServer proxy([](const HttpRequest&, HttpExchange& out) {
    out.write(testsupport::httpResponse(200, "proxied"));
  });
  const std::string url = "http://search.example.invalid/s?wd=1";
  FetchOptions options;
  options.proxy = proxy.hostPort();
  EXPECT_EQ(fetch::fetchPage(url, options).bytes, "proxied");
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  // WinInet names the default port in the absolute form.
  const std::string sentUrl = kWinInet ? "http://search.example.invalid:80/s?wd=1" : url;
  EXPECT_EQ(requests[0].requestLine, "GET " + sentUrl + " HTTP/1.1");
  EXPECT_NE(requests[0].raw.find("\r\nReferer: " + url + "\r\n"), std::string::npos);

  options.proxy = "   ";  // spaces only: direct, and the environment's proxy is ignored
  testsupport::setEnvironment("http_proxy", proxy.url("").c_str());
  EXPECT_EQ(fetch::fetchPage(server.url("/direct"), options).bytes, "body");
  testsupport::setEnvironment("http_proxy", nullptr);
  EXPECT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(server.requests().size(), 1u);
}

// libcurl sends Basic credentials with the first request; WinInet sends
// them in answer to the server's challenge.
TEST_F(FetchRequestTest, CredentialsGoToTheServer) {
  const std::string authorization = "Authorization: Basic dXNlcjpwYXNz\r\n";
  server.setHandler([authorization](const HttpRequest& request, HttpExchange& out) {
    if (request.raw.find(authorization) == std::string::npos) {
      out.write(testsupport::httpResponse(401, "who", "WWW-Authenticate: Basic realm=\"t\"\r\n"));
    } else {
      out.write(testsupport::httpResponse(200, "body"));
    }
  });
  EXPECT_EQ(fetch::fetchPage(server.url("/auth"), "", "", "", nullptr, "", 0, false, "", "user",
                             "pass").bytes,
            "body");
  EXPECT_EQ(server.requests().size(), kWinInet ? 2u : 1u);
  EXPECT_NE(lastRaw().find(authorization), std::string::npos);
}

}  // namespace
