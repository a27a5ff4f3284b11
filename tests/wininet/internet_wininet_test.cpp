// The WinInet internet backend against the loopback test server, inside
// one Windows process (also under Wine): the request bytes WinInet sends,
// proxies, cookies, redirects, bodies, header queries, closing from
// another thread and connection reuse.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/internet.h"
#include "tests/support/http_server.h"

namespace {

using platform::InternetHandle;
using testsupport::HttpExchange;
using testsupport::HttpRequest;
using testsupport::HttpServer;
using testsupport::httpResponse;

// Every request sends this agent string, so the expected raw requests of the first test contain
// "User-Agent: TestAgent/1.0".
constexpr char kAgent[] = "TestAgent/1.0";

// Session, connection and request opened together; closed at the end.
struct OpenRequest {
  InternetHandle session = 0, connection = 0, request = 0;
  // A port of -1 means the test server's own port. The bad-port rows pass 0 or a value above 65535
  // to reach connectInternet unchanged.
  OpenRequest(const HttpServer& server, std::string_view method, std::string_view path,
              uint32_t flags = platform::kRequestReload, std::string_view proxyList = "",
              std::string_view host = "127.0.0.1", int32_t port = -1) {
    session = platform::openInternetSession(kAgent, proxyList);
    connection = platform::connectInternet(session, host, port == -1 ? server.port() : port, "", "");
    request = platform::openHttpRequest(connection, method, path, "HTTP/1.1", flags);
  }
  // Closes the request first, then its connection, then its session. A handle that a test has
  // already closed only makes that close return false.
  ~OpenRequest() {
    platform::closeInternetHandle(request);
    platform::closeInternetHandle(connection);
    platform::closeInternetHandle(session);
  }
  std::string readAll() const {
    std::string body;
    char buffer[2048];
    while (int32_t n = platform::readInternetData(request, buffer, sizeof buffer)) body.append(buffer, n);
    return body;
  }
};

// The response is captured by value, so every request to the server gets the same bytes.
HttpServer::Handler answer(std::string response) {
  return [response](const HttpRequest&, HttpExchange& out) { out.write(response); };
}

std::string withPort(std::string text, const HttpServer& server) {
  for (size_t at; (at = text.find("PORT")) != std::string::npos;) {
    text.replace(at, 4, std::to_string(server.port()));
  }
  return text;
}

// The value of the last request's first header line called name, or "".
std::string headerLine(const HttpRequest& request, std::string_view name) {
  // The leading CRLF anchors the match at the start of a header line, so a name inside the request
  // line or inside another header's value is not found.
  const size_t at = request.raw.find("\r\n" + std::string(name) + ": ");
  if (at == std::string::npos) return {};
  // Skipping the CRLF keeps "Name: value" without its line ending. For example, a raw request
  // holding "\r\nCookie: hop=1\r\n" gives "Cookie: hop=1".
  const size_t start = at + 2;
  return request.raw.substr(start, request.raw.find("\r\n", start) - start);
}

// WinInet's order: request line, added lines, Host, its own lines, then
// the header text given to the send. Content-Length comes from WinInet
// alone (the caller's is dropped); a method other than "GET" as written
// also gets "Content-Length: 0" and "Cache-Control: no-cache".
TEST(WinInetTest, RequestCarriesTheGivenLinesInWinInetsOrder) {
  HttpServer server(answer(httpResponse(200, "hello")));
  // headers go to the send, added goes through addRequestHeader before it, and expected holds PORT
  // where the server's port belongs. For example, the POST row gives "Content-Length: 99", but 7,
  // the length of "a=1&b=2", is expected.
  struct Row {
    const char* label;
    const char* method;
    const char* headers;
    const char* added;
    const char* body;
    const char* expected;
  } rows[] = {
      {"get with the fixed lines", "",
       "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n", "", "",
       "GET /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: TestAgent/1.0\r\n"
       "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n\r\n"},
      {"cookie line added before the send", "GET", "X-A: 1\r\n", "Cookie: c=1\r\n", "",
       "GET /p?q=1 HTTP/1.1\r\nCookie: c=1\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: TestAgent/1.0\r\n"
       "X-A: 1\r\n\r\n"},
      {"lowercase get is sent as written", "get", "X-A: 1\r\n", "", "",
       "get /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 0\r\n"
       "User-Agent: TestAgent/1.0\r\nCache-Control: no-cache\r\nX-A: 1\r\n\r\n"},
      {"post body: own Content-Length replaced", "POST",
       "Content-Length: 99\r\nContent-Type: t/x\r\n", "", "a=1&b=2",
       "POST /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 7\r\n"
       "User-Agent: TestAgent/1.0\r\nCache-Control: no-cache\r\nContent-Type: t/x\r\n\r\na=1&b=2"},
      {"post without body", "post", "", "", "",
       "post /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 0\r\n"
       "User-Agent: TestAgent/1.0\r\nCache-Control: no-cache\r\n\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The server is shared by all rows, so each row counts earlier requests and checks only the
    // single new one.
    const size_t before = server.requests().size();
    OpenRequest open(server, row.method, "/p?q=1");
    // An empty added string means no header is added before the send.
    if (*row.added) {
      ASSERT_TRUE(platform::addRequestHeader(open.request, row.added));
    }
    ASSERT_TRUE(platform::sendHttpRequest(open.request, row.headers, row.body));
    EXPECT_EQ(open.readAll(), "hello");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().raw, withPort(row.expected, server));
  }
}

TEST(WinInetTest, PathBytesThatCannotStandInARequestLineAreEscaped) {
  HttpServer server(answer(httpResponse(200, "")));
  // The path holds a space, a control byte and two bytes above 0x7F, which must each become %XX.
  // The "%41" already present must pass through without being escaped a second time.
  OpenRequest open(server, "GET", "/a b\x01/\xB0\xA1?x=%41");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  open.readAll();
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().at(0).requestLine, "GET /a%20b%01/%B0%A1?x=%41 HTTP/1.1");
}

TEST(WinInetTest, BadHostOrPortFailsTheSend) {
  HttpServer server(answer(httpResponse(200, "x")));
  struct Row {
    const char* host;
    int32_t port;
  } rows[] = {{"host?x=1", -1}, {"", -1}, {"127.0.0.1", 0}, {"127.0.0.1", 65536 + 80}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.host) + ":" + std::to_string(row.port));
    OpenRequest open(server, "GET", "/", platform::kRequestReload, "", row.host, row.port);
    ASSERT_NE(open.request, 0);
    EXPECT_FALSE(platform::sendHttpRequest(open.request, "", ""));
    EXPECT_EQ(open.readAll(), "");
  }
  // No row may reach the server at all.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST(WinInetTest, ProxyListSendsAbsoluteRequestToProxy) {
  HttpServer proxy(answer(httpResponse(200, "via proxy")));
  // There are two proxy-list forms: the plain "http=host:port", and one with an ftp entry first
  // and a space after "http=". Both must send the http request to the proxy.
  for (const std::string& list : {"http=" + proxy.hostPort(), "ftp=x:1 http= " + proxy.hostPort()}) {
    SCOPED_TRACE(list);
    const size_t before = proxy.requests().size();
    const InternetHandle session = platform::openInternetSession(kAgent, list);
    // The .invalid host cannot be resolved, so the request can only arrive by way of the proxy.
    // The proxy then sees an absolute URL carrying the host and port.
    const InternetHandle connection = platform::connectInternet(session, "example.invalid", 8081, "", "");
    const InternetHandle request = platform::openHttpRequest(connection, "GET", "/x?y", "HTTP/1.1", 0);
    ASSERT_TRUE(platform::sendHttpRequest(request, "", ""));
    char buffer[64];
    EXPECT_EQ(std::string(buffer, platform::readInternetData(request, buffer, sizeof buffer)), "via proxy");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().requestLine, "GET http://example.invalid:8081/x?y HTTP/1.1");
    for (InternetHandle h : {request, connection, session}) platform::closeInternetHandle(h);
  }
}

TEST(WinInetTest, DirectSessionIgnoresTheProcessProxySettings) {
  HttpServer server(answer(httpResponse(200, "direct")));
  HttpServer proxy(answer(httpResponse(200, "proxied")));
  // The session is opened with an empty proxy list while http_proxy points at the second server. A
  // direct session must not read the variable.
  SetEnvironmentVariableA("http_proxy", proxy.url("").c_str());
  OpenRequest open(server, "GET", "/d");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "direct");
  // A null value deletes the variable again before the proxy count is checked.
  SetEnvironmentVariableA("http_proxy", nullptr);
  EXPECT_EQ(proxy.requests().size(), 0u);
}

TEST(WinInetTest, RedirectsAreFollowedWithTheirCookiesAndHeaderBlockIsTheLastHops) {
  // /old answers 302 to /new and sets a cookie on the way; every other path answers 200 "final".
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.starts_with("GET /old")) {
      out.write(httpResponse(302, "moved", "Location: /new\r\nSet-Cookie: hop=1; path=/\r\n"));
    } else {
      out.write(httpResponse(200, "final", "X-Hop: 2\r\n"));
    }
  });
  OpenRequest open(server, "GET", "/old");
  ASSERT_TRUE(platform::addRequestHeader(open.request, "X-Added: a"));
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "X-Given: g\r\n", ""));
  EXPECT_EQ(open.readAll(), "final");
  char block[2048];
  // The raw header block belongs to the last hop only, so the 302's Location and Set-Cookie do not
  // appear.
  ASSERT_TRUE(platform::queryRawHeaders(open.request, block, sizeof block));
  EXPECT_EQ(std::string(block), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Hop: 2\r\n\r\n");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /new HTTP/1.1");
  // Both the header added before the send and the header given to the send are repeated on the
  // redirected request, and the cookie set by the 302 goes with it.
  EXPECT_EQ(headerLine(requests[1], "X-Added"), "X-Added: a");
  EXPECT_EQ(headerLine(requests[1], "X-Given"), "X-Given: g");
  EXPECT_EQ(headerLine(requests[1], "Cookie"), "Cookie: hop=1");
}

TEST(WinInetTest, PostTurnsIntoGetOnRedirect) {
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.starts_with("POST")) {
      out.write(httpResponse(302, "", "Location: http://127.0.0.1:" +
                                          headerLine(request, "Host").substr(16) + "/got\r\n"));
    } else {
      out.write(httpResponse(200, "got"));
    }
  });
  OpenRequest open(server, "POST", "/form");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", "a=1"));
  EXPECT_EQ(open.readAll(), "got");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /got HTTP/1.1");
  // The redirected request is a GET without the POST body.
  EXPECT_EQ(requests[1].body, "");
}

TEST(WinInetTest, RedirectLoopEndsAfterTheLastAllowedHop) {
  // Every request is redirected to /loop, so following never ends by itself.
  HttpServer server(answer(httpResponse(302, "", "Location: /loop\r\n")));
  OpenRequest open(server, "GET", "/loop");
  EXPECT_FALSE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "");
  // The count is the first request plus one for each redirect that was followed.
  EXPECT_EQ(server.requests().size(), static_cast<size_t>(platform::kMaxRedirects + 1));
  OpenRequest other(server, "GET", "/elsewhere");
  // The handler changes after other is opened but before its send. A Location with the ftp scheme
  // is not followed, and the send fails.
  server.setHandler(answer(httpResponse(302, "", "Location: ftp://127.0.0.1/x\r\n")));
  EXPECT_FALSE(platform::sendHttpRequest(other.request, "", "")) << "another scheme is not followed";
}

TEST(WinInetTest, BodiesArriveWholeInBoundedReads) {
  std::string letters;
  // 5000 letters cycling a to z, longer than one 2048-byte read.
  for (int i = 0; i < 5000; ++i) letters += char('a' + i % 26);
  std::string withNul = "a\0b\0\0c" + letters;
  // Writing a NUL at index 1 means a reader that stops at a NUL byte would return only "a".
  withNul[1] = '\0';
  struct Row {
    const char* label;
    std::string body;
    std::function<void(HttpExchange&)> send;
  } rows[] = {
      {"chunked", letters, [&](HttpExchange& out) { out.write(testsupport::chunkedResponse(letters, 700)); }},
      {"NUL bytes", withNul, [&](HttpExchange& out) { out.write(httpResponse(200, withNul)); }},
      {"slow pieces", letters,
       [&](HttpExchange& out) {
         const std::string whole = httpResponse(200, letters);
         // 1500-byte writes with 30 ms pauses, so the reader sees the body arrive in pieces.
         for (size_t at = 0; at < whole.size(); at += 1500) {
           out.write(std::string_view(whole).substr(at, 1500));
           out.pause(30);
         }
       }},
      {"until the server closes", letters,
       [&](HttpExchange& out) {
         // Without Content-Length or chunking, the body ends only when the server closes the
         // connection.
         out.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + letters);
         out.closeAfter();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row gets a fresh server whose handler forwards to the row's send.
    HttpServer server([&](const HttpRequest&, HttpExchange& out) { row.send(out); });
    OpenRequest open(server, "GET", "/");
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    std::string got;
    char buffer[2048];
    while (int32_t n = platform::readInternetData(open.request, buffer, sizeof buffer)) {
      // No single read may return more than the 2048-byte buffer.
      ASSERT_LE(n, 2048);
      got.append(buffer, n);
    }
    EXPECT_EQ(got, row.body);
  }
}

TEST(WinInetTest, HeaderQueryWritesTheBlockOnlyWhenItFits) {
  // A 2100-byte header value makes the block larger than the 2048-byte buffer.
  const std::string filler(2100, 'x');
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    out.write(request.requestLine.find("/big") != std::string::npos
                  ? httpResponse(200, "b", "X-Big: " + filler + "\r\n")
                  : httpResponse(200, "s", "Set-Cookie: q=1; path=/\r\nX-Two:  spaced  \r\n"));
  });
  {
    OpenRequest open(server, "GET", "/big");
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    open.readAll();
    std::string buffer(2048, ' ');
    EXPECT_FALSE(platform::queryRawHeaders(open.request, buffer.data(), 2048));
    // A failed query leaves the buffer unchanged, still all spaces.
    EXPECT_EQ(buffer, std::string(2048, ' '));
  }
  {
    OpenRequest open(server, "GET", "/small", platform::kRequestReload | platform::kRequestNoCookies);
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    open.readAll();
    std::string buffer(2048, ' ');
    ASSERT_TRUE(platform::queryRawHeaders(open.request, buffer.data(), 2048));
    const std::string expected =
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nSet-Cookie: q=1; path=/\r\nX-Two: spaced\r\n\r\n";
    // One character more than the block is compared, so the terminating NUL is checked as well.
    EXPECT_EQ(buffer.substr(0, expected.size() + 1), expected + '\0');
    // A size equal to the block's length, with no room for the NUL, must fail.
    EXPECT_FALSE(platform::queryRawHeaders(open.request, buffer.data(), static_cast<int32_t>(expected.size())))
        << "no room for the NUL";
  }
}

TEST(WinInetTest, CookieStoreIsSharedUnlessRequestOptsOut) {
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/set") != std::string::npos) {
      out.write(httpResponse(200, "", "Set-Cookie: fromserver=1; path=/\r\n"));
    } else {
      out.write(httpResponse(200, ""));
    }
  });
  // Opens a request with the given flags, sends it and drains it. It returns the Cookie line the
  // server last received, or "" if there was none.
  const auto exchange = [&](std::string_view path, uint32_t flags) {
    OpenRequest open(server, "GET", path, flags);
    platform::sendHttpRequest(open.request, "", "");
    open.readAll();
    return headerLine(server.requests().back(), "Cookie");
  };
  const uint32_t noCookies = platform::kRequestReload | platform::kRequestNoCookies;
  // A cookie set on a no-cookies response must not be stored.
  exchange("/set", noCookies);
  EXPECT_EQ(exchange("/check", platform::kRequestReload).find("fromserver"), std::string::npos)
      << "a no-cookies request kept a cookie";
  // This time the cookie is stored, for the check after the set-cookie calls.
  exchange("/set", platform::kRequestReload);
  ASSERT_TRUE(platform::setInternetCookie("http://127.0.0.1", "added", "2; path=/"));
  // The rejected cases: a domain that does not match the URL, an empty name, a URL without a host,
  // and a value carrying CRLF that would inject a header line.
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "other", "3; domain=example.com"));
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "", "4"));
  EXPECT_FALSE(platform::setInternetCookie("http://", "n", "5"));
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "n", "6\r\nX-Injected: 1"));
  const std::string line = exchange("/check", platform::kRequestReload);
  EXPECT_NE(line.find("fromserver=1"), std::string::npos) << line;
  EXPECT_NE(line.find("added=2"), std::string::npos) << line;
  EXPECT_EQ(line.find("other"), std::string::npos) << line;
  // A no-cookies request sends no Cookie line, even with cookies stored.
  EXPECT_EQ(exchange("/check", noCookies), "");
  {
    OpenRequest own(server, "GET", "/check", noCookies);
    // The caller's own Cookie header still passes through on a no-cookies request.
    ASSERT_TRUE(platform::addRequestHeader(own.request, "Cookie: mine=1\r\n"));
    platform::sendHttpRequest(own.request, "", "");
    own.readAll();
    EXPECT_EQ(headerLine(server.requests().back(), "Cookie"), "Cookie: mine=1") << "only the caller's cookies";
  }
  // Setting the same name again replaces the stored value instead of adding a second cookie.
  ASSERT_TRUE(platform::setInternetCookie("http://127.0.0.1", "added", "7; path=/"));
  const std::string replaced = exchange("/check", platform::kRequestReload);
  EXPECT_NE(replaced.find("added=7"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.find("added=2"), std::string::npos) << replaced;
}

// Closing from another thread while the owner waits in a send (silent
// server) or in a read (a body that stops halfway): the call returns, and
// every later call on the number fails.
TEST(WinInetTest, ClosingTheRequestFromAnotherThreadEndsABlockedCall) {
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/half") != std::string::npos) {
      // /half promises 100 body bytes but sends only the 5 of "first", then goes silent. Other
      // paths get no answer at all.
      out.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
    }
    out.holdSilent();
  });
  for (const bool inRead : {false, true}) {
    SCOPED_TRACE(inRead ? "read" : "send");
    OpenRequest open(server, "GET", inRead ? "/half" : "/silent");
    char buffer[16];
    if (inRead) {
      ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
      // Drains the 5 bytes that did arrive, so the next read blocks waiting for the rest.
      ASSERT_EQ(platform::readInternetData(open.request, buffer, sizeof buffer), 5);
    }
    std::atomic<bool> closed{false};
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // closed is set before the close call. If the owner's call returns while closed is still
      // false, it returned without being unblocked by the close.
      closed = true;
      EXPECT_TRUE(platform::closeInternetHandle(open.request));
    });
    if (inRead) {
      EXPECT_EQ(platform::readInternetData(open.request, buffer, sizeof buffer), 0);
    } else {
      EXPECT_FALSE(platform::sendHttpRequest(open.request, "", ""));
    }
    EXPECT_TRUE(closed) << "returned before the close";
    closer.join();
    // After the close, reads return 0, header queries fail and the number no longer counts as
    // open.
    EXPECT_EQ(platform::readInternetData(open.request, buffer, sizeof buffer), 0);
    EXPECT_FALSE(platform::queryRawHeaders(open.request, buffer, sizeof buffer));
    EXPECT_FALSE(platform::isInternetHandleOpen(open.request));
  }
}

// What the fetch worker does past its body cap: stop reading a body that
// never ends and close the request. The close must not wait for the rest
// (under Wine closing a request first drains its body), and later
// requests work as before.
TEST(WinInetTest, ClosingInTheMiddleOfAnEndlessBodyDoesNotWaitForItsEnd) {
  std::atomic<bool> release{false};
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/endless") == std::string::npos) {
      out.write(httpResponse(200, "next"));
      return;
    }
    // A Content-Length of 4000000000 exceeds the range of a signed 32-bit int, and the body never
    // reaches it.
    out.write("HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n");
    const std::string piece(64 * 1024, 'z');
    // The server writes 64 KiB pieces until release is set or a write fails.
    while (!release && out.write(piece)) {
    }
    out.closeAfter();
  });
  OpenRequest open(server, "GET", "/endless");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  size_t total = 0;
  char buffer[2048];
  // At least 1 MiB is read first, so the close lands in the middle of a flowing body.
  while (total < 1024 * 1024) {
    const int32_t n = platform::readInternetData(open.request, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    total += static_cast<size_t>(n);
  }
  std::promise<void> closed;
  std::future<void> done = closed.get_future();
  std::thread closer([&] {
    platform::closeInternetHandle(open.request);
    closed.set_value();
  });
  // release is set only after this wait. A close that drains the body therefore still ends once
  // the server stops writing, and the join below returns.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the close waits for the end of an endless body";
  release = true;
  closer.join();
  // A later request on the same server must still work after the abandoned body.
  OpenRequest next(server, "GET", "/next");
  ASSERT_TRUE(platform::sendHttpRequest(next.request, "", ""));
  EXPECT_EQ(next.readAll(), "next");
}

// A close may come at any moment of a request: before the send, while it
// waits for the answer, between reads or inside one. Whatever the moment,
// the owner's calls return, nothing crashes, and WinInet's late writes
// land in memory that is still the request's.
TEST(WinInetTest, ClosingAtAnyMomentIsSafe) {
  const std::string body(64 * 1024, 'b');
  HttpServer server([&](const HttpRequest&, HttpExchange& out) {
    const std::string whole = httpResponse(200, body);
    // The 64 KiB response goes out in 8192-byte writes with 1 ms pauses. The handler stops as soon
    // as a write or pause fails.
    for (size_t at = 0; at < whole.size(); at += 8192) {
      if (!out.write(std::string_view(whole).substr(at, 8192)) || !out.pause(1)) return;
    }
  });
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    OpenRequest open(server, "GET", "/r");
    std::thread closer([&] {
      // The delay grows by 500 µs each round, from 0 to 19500 µs, so the close falls at different
      // stages of the request.
      std::this_thread::sleep_for(std::chrono::microseconds(round * 500));
      platform::closeInternetHandle(open.request);
    });
    // The send's result is ignored, since it may fail or succeed depending on when the close
    // lands.
    platform::sendHttpRequest(open.request, "", "");
    const std::string got = open.readAll();
    // Whatever was read must be an unbroken prefix of the body.
    EXPECT_EQ(got, body.substr(0, got.size()));
    closer.join();
    EXPECT_FALSE(platform::isInternetHandleOpen(open.request));
  }
  // After forty interrupted requests, a full one still gets the whole body.
  OpenRequest after(server, "GET", "/after");
  ASSERT_TRUE(platform::sendHttpRequest(after.request, "", ""));
  EXPECT_EQ(after.readAll(), body);
}

TEST(WinInetTest, HandlesAreNeverReusedAndClosedOnesFail) {
  const InternetHandle a = platform::openInternetSession(kAgent, "");
  ASSERT_NE(a, 0);
  EXPECT_TRUE(platform::closeInternetHandle(a));
  // A second close of the same number fails.
  EXPECT_FALSE(platform::closeInternetHandle(a));
  const InternetHandle b = platform::openInternetSession(kAgent, "");
  // A new handle gets a larger number than the closed one, so the closed number is not handed out
  // again.
  EXPECT_GT(b, a);
  // A closed session cannot open a connection, and a handle of the wrong kind is refused by each
  // call.
  EXPECT_EQ(platform::connectInternet(a, "h", 80, "", ""), 0);
  EXPECT_EQ(platform::openHttpRequest(b, "GET", "/", "HTTP/1.1", 0), 0) << "a session is no connection";
  EXPECT_FALSE(platform::sendHttpRequest(b, "", "")) << "a session is no request";
  const InternetHandle c = platform::connectInternet(b, "127.0.0.1", 80, "", "");
  // Even on a valid connection, asking for "HTTP/1.0" gives no request.
  EXPECT_EQ(platform::openHttpRequest(c, "GET", "/", "HTTP/1.0", 0), 0);
  // An unknown number fails, and a read with a null buffer of size 0 returns 0.
  EXPECT_FALSE(platform::addRequestHeader(123456789, "X: 1"));
  EXPECT_EQ(platform::readInternetData(123456789, nullptr, 0), 0);
  platform::closeInternetHandle(c);
  platform::closeInternetHandle(b);
}

TEST(WinInetTest, RequestOutlivesItsClosedSessionAndConnection) {
  HttpServer server(answer(httpResponse(200, "still")));
  OpenRequest open(server, "GET", "/");
  // The request keeps working after its connection and session are closed. The destructor's later
  // closes of those two just return false.
  EXPECT_TRUE(platform::closeInternetHandle(open.connection));
  EXPECT_TRUE(platform::closeInternetHandle(open.session));
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "still");
}

TEST(WinInetTest, ConnectionsAreReusedAcrossRequestsAndThreads) {
  HttpServer server(answer(httpResponse(200, "k")));
  // Each request runs on its own thread, joined before the next starts. All six go over a single
  // connection to the server.
  for (int i = 0; i < 6; ++i) {
    std::thread([&] {
      OpenRequest open(server, "GET", "/k");
      platform::sendHttpRequest(open.request, "", "");
      EXPECT_EQ(open.readAll(), "k");
    }).join();
  }
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(server.connectionCount(), 1);
}

}  // namespace
