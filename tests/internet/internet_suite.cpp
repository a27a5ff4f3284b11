// The internet layer against the loopback test server, the same tests on
// every backend: the request bytes, paths, hosts and ports, proxies,
// redirects, bodies, header queries, cookies, credentials, closing from
// another thread, handle numbers and connection reuse. Where a backend
// differs on purpose, the expectation comes from its row of kWireRules.
#include "tests/internet/internet_suite.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/internet.h"
#include "tests/support/common.h"
#include "tests/support/http_server.h"

namespace testsupport {
namespace {

using platform::InternetHandle;

// The User-Agent every session here is opened with; expectedRequest rebuilds the User-Agent line
// from this same constant, so the two cannot drift apart.
constexpr char kAgent[] = "TestAgent/1.0";
// The default flags for OpenRequest. Tests that need the shared cookie store pass
// platform::kRequestReload alone, which drops the no-cookies bit.
constexpr uint32_t kNoCookies = platform::kRequestReload | platform::kRequestNoCookies;

// Session, connection and request opened together; closed at the end,
// request first, as the fetch worker does. Without the process cookie
// store unless the flags say otherwise, so that tests do not see each
// other's cookies.
struct OpenRequest {
  // The three numbers are public so tests can call platform functions on them, or close them
  // early. The destructor closes them again anyway, and a second close of a number only returns
  // false.
  InternetHandle session = 0, connection = 0, request = 0;
  // A port of -1 means the server's own port. Any other value is passed through unchanged, so
  // tests can hand in bad ports such as 0 or 65616, or a target port for a proxy.
  OpenRequest(const HttpServer& server, std::string_view method, std::string_view path,
              uint32_t flags = kNoCookies, std::string_view proxyList = "",
              std::string_view host = "127.0.0.1", int32_t port = -1) {
    // An empty proxy list gives a direct session. DirectSessionIgnoresTheProcessProxySettings
    // checks that such a session ignores the proxy environment variables.
    session = platform::openInternetSession(kAgent, proxyList);
    connection = platform::connectInternet(session, host, port == -1 ? server.port() : port, "", "");
    // The version is always HTTP/1.1. HandlesAreNeverReusedAndClosedOnesFail shows that asking for
    // HTTP/1.0 makes openHttpRequest return 0.
    request = platform::openHttpRequest(connection, method, path, "HTTP/1.1", flags);
  }
  // The destructor runs at scope end. In several tests that moment is the point where a request is
  // abandoned in the middle of its body.
  ~OpenRequest() {
    platform::closeInternetHandle(request);
    platform::closeInternetHandle(connection);
    platform::closeInternetHandle(session);
  }
  // Copying is deleted so that each opened triple is closed by exactly one destructor.
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;

  // Reads until readInternetData returns 0. End of body, a failed read and a closed handle all end
  // the loop the same way, so an empty or short result does not say which one happened.
  std::string readAll() const {
    std::string body;
    char buffer[2048];
    while (int32_t n = platform::readInternetData(request, buffer, sizeof buffer)) body.append(buffer, n);
    return body;
  }
};

// The response is captured by value, so the handler keeps its own copy after the argument is gone.
// Every request gets the same bytes.
HttpServer::Handler answer(std::string response) {
  return [response](const HttpRequest&, HttpExchange& out) { out.write(response); };
}

std::string withPort(std::string text, const HttpServer& server) {
  for (size_t at; (at = text.find("PORT")) != std::string::npos;) {
    text.replace(at, 4, std::to_string(server.port()));
  }
  return text;
}

// The request's first header line called name, or "".
std::string headerLine(const HttpRequest& request, std::string_view name) {
  const size_t at = request.raw.find("\r\n" + std::string(name) + ": ");
  if (at == std::string::npos) return {};
  const size_t start = at + 2;
  return request.raw.substr(start, request.raw.find("\r\n", start) - start);
}

// A request's parts, and what of the given header text goes out (the
// framing lines are the client's own).
struct Message {
  // Shown through SCOPED_TRACE.
  const char* label;
  // Passed to openHttpRequest as written. In the expected bytes an empty method stands for GET.
  const char* method;
  // The header text given to sendHttpRequest.
  const char* given;
  // A line handed to addRequestHeader before the send; empty means none.
  const char* added;
  const char* body;
  // The part of given that should still appear on the wire.
  const char* givenSent;
};

// The bytes the backend puts on the wire for message to path, its parts in
// the order of the backend's row.
std::string expectedRequest(const WireRules& rules, const Message& message, std::string_view path,
                            const std::string& hostPort) {
  // The case is kept, so "get" goes out lowercase. "post" differs from "GET", so it counts as
  // another method.
  const std::string method = *message.method ? message.method : "GET";
  // On backends whose row sets marksOtherMethods, a non-GET request gets an explicit length and a
  // no-cache line. For example, "post" without a body expects "Content-Length: 0".
  const bool marked = rules.marksOtherMethods && method != "GET";
  std::string added = message.added;
  // Collapses the spaces after the first colon to exactly one. "Cookie:  c=1\r\n" has its colon at
  // 6 and its first non-space at 9, so 2 characters from index 7 become one space: "Cookie:
  // c=1\r\n".
  if (rules.respacesAddedLines && !added.empty()) {
    const size_t colon = added.find(':');
    added.replace(colon + 1, added.find_first_not_of(' ', colon + 1) - colon - 1, " ");
  }
  std::string length;
  // The length comes from the body itself, never from the given text. "a=1&b=2" gives
  // "Content-Length: 7", while the given "Content-Length: 99" is expected to be dropped.
  if (*message.body) {
    length = "Content-Length: " + std::to_string(std::strlen(message.body)) + "\r\n";
  } else if (marked) {
    length = "Content-Length: 0\r\n";
  }
  // Parts are keyed by the names used in rules.order. Empty parts add nothing, so one order string
  // fits every message. parts.at throws for a name not listed here, which fails the test instead
  // of silently skipping the part.
  const std::map<std::string_view, std::string> parts = {
      {"line", method + " " + std::string(path) + " HTTP/1.1\r\n"},
      {"added", added},
      {"host", "Host: " + hostPort + "\r\n"},
      {"length", length},
      {"agent", "User-Agent: " + std::string(kAgent) + "\r\n"},
      {"nocache", marked ? "Cache-Control: no-cache\r\n" : ""},
      {"given", message.givenSent},
  };
  std::string out;
  // Splits order on single spaces. For example, "line host agent given" gives four lookups in that
  // order; pos = end + 1 past the end stops the loop.
  for (size_t pos = 0; pos < rules.order.size();) {
    size_t end = rules.order.find(' ', pos);
    if (end == std::string_view::npos) end = rules.order.size();
    out += parts.at(rules.order.substr(pos, end - pos));
    pos = end + 1;
  }
  // The blank line that ends the headers, then the body bytes as given.
  return out + "\r\n" + message.body;
}

TEST_P(InternetSuite, RequestCarriesTheGivenLinesInTheBackendsOrder) {
  HttpServer server(answer(httpResponse(200, "hello")));
  const Message messages[] = {
      {"get with the fixed lines", "", "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n", "",
       "", "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\n"},
      {"added line", "GET", "X-A: 1\r\n", "Cookie:  c=1\r\n", "", "X-A: 1\r\n"},
      {"lowercase get is sent as written", "get", "X-A: 1\r\n", "", "", "X-A: 1\r\n"},
      {"post body: own framing lines dropped", "POST",
       "Content-Length: 99\r\nTransfer-Encoding: chunked\r\nContent-Type: t/x\r\n", "", "a=1&b=2",
       "Content-Type: t/x\r\n"},
      {"post without body", "post", "", "", "", ""},
  };
  for (const Message& message : messages) {
    SCOPED_TRACE(message.label);
    // The count is taken before the send, so requests from earlier messages on the same server are
    // not counted.
    const size_t before = server.requests().size();
    OpenRequest open(server, message.method, "/p?q=1");
    if (*message.added) {
      ASSERT_TRUE(platform::addRequestHeader(open.request, message.added));
    }
    ASSERT_TRUE(platform::sendHttpRequest(open.request, message.given, message.body));
    EXPECT_EQ(open.readAll(), "hello");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    // Compares the whole raw request, byte for byte, not single header lines.
    EXPECT_EQ(requests.back().raw, expectedRequest(rules(), message, "/p?q=1", server.hostPort()));
  }
}

// Bytes that cannot stand in a request line are escaped; a fragment never
// goes out.
TEST_P(InternetSuite, RequestLineCarriesThePathAsItMayStandThere) {
  // In the first row, bytes that may not stand in a request line become %XX escapes, while the
  // existing escape %41 is left as it is. In the second row the fragment is cut off.
  HttpServer server(answer(httpResponse(200, "")));
  const struct Row {
    const char* path;
    const char* requestLine;
  } rows[] = {
      {"/a b\x01/\xB0\xA1?x=%41", "GET /a%20b%01/%B0%A1?x=%41 HTTP/1.1"},
      {"/f?x=1#part", "GET /f?x=1 HTTP/1.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requestLine);
    OpenRequest open(server, "GET", row.path);
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    // The answer only comes after the server has received the request, so reading it to the end
    // means back() is this row's request.
    open.readAll();
    EXPECT_EQ(server.requests().back().requestLine, row.requestLine);
  }
}

// The rows are a host containing a query character, an empty host, port 0 and a port above 65535.
// The request number is still issued (ASSERT_NE), so each of these only fails at the send.
TEST_P(InternetSuite, BadHostOrPortFailsTheSend) {
  HttpServer server(answer(httpResponse(200, "x")));
  struct Row {
    const char* host;
    int32_t port;
  } rows[] = {{"host?x=1", -1}, {"", -1}, {"127.0.0.1", 0}, {"127.0.0.1", 65536 + 80}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.host) + ":" + std::to_string(row.port));
    OpenRequest open(server, "GET", "/", kNoCookies, "", row.host, row.port);
    ASSERT_NE(open.request, 0);
    EXPECT_FALSE(platform::sendHttpRequest(open.request, "", ""));
    EXPECT_EQ(open.readAll(), "");
  }
  // No row may reach the loopback server at all.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_P(InternetSuite, DirectSessionIgnoresTheProcessProxySettings) {
  HttpServer server(answer(httpResponse(200, "direct")));
  HttpServer proxy(answer(httpResponse(200, "proxied")));
  const char* const variables[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY"};
  // Every common proxy variable points at a second server that answers "proxied". A body of
  // "direct" therefore shows the variables were ignored.
  for (const char* name : variables) setEnvironment(name, proxy.url("").c_str());
  OpenRequest open(server, "GET", "/d");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "direct");
  for (const char* name : variables) setEnvironment(name, nullptr);
  EXPECT_EQ(proxy.requests().size(), 0u);
}

TEST_P(InternetSuite, ProxyListSendsAbsoluteRequestToProxy) {
  HttpServer proxy(answer(httpResponse(200, "via proxy")));
  // With no_proxy covering every host, a request through the proxy shows that the session's
  // explicit list takes precedence.
  setEnvironment("no_proxy", "*");  // an explicit proxy wins over no_proxy
  const struct Row {
    std::string list;
    int32_t port;
    // The second row's list has an ftp entry and a space after "http=". Only the http entry may be
    // used, and whether port 80 is written in the absolute line depends on proxyLineNamesPort80.
    std::string requestLine;
  } rows[] = {
      {"http=" + proxy.hostPort(), 8081, "GET http://example.invalid:8081/x?y HTTP/1.1"},
      {"ftp=x:1 http= " + proxy.hostPort(), 80,
       rules().proxyLineNamesPort80 ? "GET http://example.invalid:80/x?y HTTP/1.1"
                                    : "GET http://example.invalid/x?y HTTP/1.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    const size_t before = proxy.requests().size();
    // The target host is example.invalid with an explicit port. Because of the proxy entry the
    // bytes still reach the proxy server.
    OpenRequest open(proxy, "GET", "/x?y", platform::kRequestReload, row.list, "example.invalid", row.port);
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    EXPECT_EQ(open.readAll(), "via proxy");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().requestLine, row.requestLine);
    // Only backends whose row forbids it are checked for an added Proxy-Connection line.
    if (!rules().mayAddProxyConnection) {
      EXPECT_EQ(requests.back().raw.find("Proxy-Connection"), std::string::npos);
    }
  }
  setEnvironment("no_proxy", nullptr);
}

TEST_P(InternetSuite, RedirectsAreFollowedWithTheirCookiesAndHeaderBlockIsTheLastHops) {
  // /old answers 302 with a Set-Cookie; every other path answers 200.
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.starts_with("GET /old")) {
      out.write(httpResponse(302, "moved", "Location: /new\r\nSet-Cookie: hop=1; path=/\r\n"));
    } else {
      out.write(httpResponse(200, "final", "X-Hop: 2\r\n"));
    }
  });
  // Opened with kRequestReload alone, so the cookie store is used. That is what lets the cookie
  // set on the 302 go out on the second hop.
  OpenRequest open(server, "GET", "/old", platform::kRequestReload);
  ASSERT_TRUE(platform::addRequestHeader(open.request, "X-Added: a"));
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "X-Given: g\r\n", ""));
  EXPECT_EQ(open.readAll(), "final");
  char block[2048];
  ASSERT_TRUE(platform::queryRawHeaders(open.request, block, sizeof block));
  // The block is the final hop's, in httpResponse's layout: the status line, Content-Length 5 for
  // "final", X-Hop, and the closing blank line.
  EXPECT_EQ(std::string(block), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Hop: 2\r\n\r\n");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].requestLine, "GET /new HTTP/1.1");
  // Both the added line and the given line must be repeated on the redirected request.
  EXPECT_EQ(headerLine(requests[1], "X-Added"), "X-Added: a");
  EXPECT_EQ(headerLine(requests[1], "X-Given"), "X-Given: g");
  EXPECT_NE(headerLine(requests[1], "Cookie").find("hop=1"), std::string::npos);
}

// A Location is resolved against the address of the request that got it;
// a fragment never goes on the request line.
TEST_P(InternetSuite, RedirectLocationsResolveAgainstTheCurrentAddress) {
  // served is reset for each row under the lock, so the first request of a row gets the 302 and
  // the follow-up gets 200. location is shared with the handler thread through the same lock.
  std::atomic<int> served{0};
  std::string location;
  std::mutex lock;
  HttpServer server([&](const HttpRequest&, HttpExchange& out) {
    std::lock_guard<std::mutex> guard(lock);
    out.write(served++ == 0 ? httpResponse(302, "", "Location: " + location + "\r\n")
                            : httpResponse(200, "there"));
  });
  const struct Row {
    const char* location;
    const char* requestLine;
  } rows[] = {
      {"/new#part", "GET /new HTTP/1.1"},
      {"?page=2", "GET /dir/cur?page=2 HTTP/1.1"},
      {"?page=2#part", "GET /dir/cur?page=2 HTTP/1.1"},
      {"next?b=1#part", "GET /dir/next?b=1 HTTP/1.1"},
      {"../up", "GET /up HTTP/1.1"},
      {"./same", "GET /dir/same HTTP/1.1"},
      {"../../../top?t=1", "GET /top?t=1 HTTP/1.1"},
      {"./../a/b", "GET /a/b HTTP/1.1"},
      {"http://127.0.0.1:PORT/abs?q=1#part", "GET /abs?q=1 HTTP/1.1"},
      {"//127.0.0.1:PORT/net#part", "GET /net HTTP/1.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.location);
    {
      std::lock_guard<std::mutex> guard(lock);
      served = 0;
      location = withPort(row.location, server);
    }
    const size_t before = server.requests().size();
    OpenRequest open(server, "GET", "/dir/cur?x=1");
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    EXPECT_EQ(open.readAll(), "there");
    const auto requests = server.requests();
    // Two requests per row: the original and the redirected one.
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests.back().requestLine, row.requestLine);
  }
}

TEST_P(InternetSuite, PostTurnsIntoGetOnRedirect) {
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.starts_with("POST")) {
      const std::string hostPort = headerLine(request, "Host").substr(6);
      out.write(httpResponse(302, "", "Location: http://" + hostPort + "/got\r\n"));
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
  // The redirected request must carry neither the POST method nor the body "a=1".
  EXPECT_EQ(requests[1].body, "");
}

TEST_P(InternetSuite, RedirectLoopEndsAfterTheLastAllowedHop) {
  // Every request is redirected to /loop again.
  HttpServer server(answer(httpResponse(302, "", "Location: /loop\r\n")));
  OpenRequest open(server, "GET", "/loop");
  EXPECT_FALSE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "");
  // The first request plus one for each followed hop. With a limit of 3, for example, four
  // requests reach the server.
  EXPECT_EQ(server.requests().size(), static_cast<size_t>(platform::kMaxRedirects + 1));
  OpenRequest other(server, "GET", "/elsewhere");
  // The handler is swapped after other is opened; it only takes effect at the send. A Location
  // with another scheme must make the send fail instead of being followed.
  server.setHandler(answer(httpResponse(302, "", "Location: ftp://127.0.0.1/x\r\n")));
  EXPECT_FALSE(platform::sendHttpRequest(other.request, "", "")) << "another scheme is not followed";
}

TEST_P(InternetSuite, BodiesArriveWholeInBoundedReads) {
  std::string letters;
  // 5000 bytes cycling through a to z.
  for (int i = 0; i < 5000; ++i) letters += char('a' + i % 26);
  // The body holds a NUL byte, so its end must come from the read counts, not from a terminator.
  std::string withNul = "a\0b\0\0c" + letters;
  withNul[1] = '\0';
  struct Row {
    const char* label;
    std::string body;
    std::function<void(HttpExchange&)> send;
  } rows[] = {
      {"chunked", letters, [&](HttpExchange& out) { out.write(chunkedResponse(letters, 700)); }},
      {"NUL bytes", withNul, [&](HttpExchange& out) { out.write(httpResponse(200, withNul)); }},
      {"slow pieces", letters,
       [&](HttpExchange& out) {
         const std::string whole = httpResponse(200, letters);
         // Slices of 1500 bytes with 30 ms pauses, so reads meet a body that is only partly there.
         for (size_t at = 0; at < whole.size(); at += 1500) {
           out.write(std::string_view(whole).substr(at, 1500));
           out.pause(30);
         }
       }},
      {"until the server closes", letters,
       [&](HttpExchange& out) {
         // No Content-Length is given, so the body's end is the server closing the connection.
         out.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + letters);
         out.closeAfter();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A fresh server for each row. The handler uses row by reference, which stays valid for the
    // whole iteration.
    HttpServer server([&](const HttpRequest&, HttpExchange& out) { row.send(out); });
    OpenRequest open(server, "GET", "/");
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    std::string got;
    char buffer[2048];
    while (int32_t n = platform::readInternetData(open.request, buffer, sizeof buffer)) {
      // No read may report more bytes than the buffer holds.
      ASSERT_LE(n, 2048);
      got.append(buffer, n);
    }
    EXPECT_EQ(got, row.body);
  }
}

TEST_P(InternetSuite, HeaderQueryWritesTheBlockOnlyWhenItFits) {
  // 2100 bytes of header value make the block larger than the 2048-byte buffer.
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
    // A query that does not fit must leave the buffer untouched, still all spaces.
    EXPECT_EQ(buffer, std::string(2048, ' '));
  }
  {
    OpenRequest open(server, "GET", "/small");
    ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
    open.readAll();
    std::string buffer(2048, ' ');
    ASSERT_TRUE(platform::queryRawHeaders(open.request, buffer.data(), 2048));
    const std::string expected =
        std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nSet-Cookie: q=1; path=/\r\n") +
        (rules().rebuildsHeaderBlock ? "X-Two: spaced" : "X-Two:  spaced  ") + "\r\n\r\n";
    // The block must be followed by a terminating NUL, so one character more than the block is
    // compared.
    EXPECT_EQ(buffer.substr(0, expected.size() + 1), expected + '\0');
    EXPECT_FALSE(
        platform::queryRawHeaders(open.request, buffer.data(), static_cast<int32_t>(expected.size())))
        << "no room for the NUL";
  }
}

TEST_P(InternetSuite, CookieStoreIsSharedUnlessRequestOptsOut) {
  // The store lives as long as the process: a name of this run's own, so
  // that a repeated run does not find the cookie of the one before.
  static int run = 0;
  // run counts the runs within this process, for example under repeated test runs, and gives each
  // run a cookie name of its own.
  const std::string fromServer = "fromserver" + std::to_string(++run);
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/set") != std::string::npos) {
      out.write(httpResponse(200, "", "Set-Cookie: " + fromServer + "=1; path=/\r\n"));
    } else {
      out.write(httpResponse(200, ""));
    }
  });
  // Returns the Cookie line of the last request the server received, or "" if it had none. The
  // result of the send is ignored.
  const auto exchange = [&](std::string_view path, uint32_t flags) {
    OpenRequest open(server, "GET", path, flags);
    platform::sendHttpRequest(open.request, "", "");
    open.readAll();
    return headerLine(server.requests().back(), "Cookie");
  };
  const uint32_t cookies = platform::kRequestReload;
  // Set under kNoCookies, the cookie must not reach the store, so the next cookie-using request
  // must not carry it.
  exchange("/set", kNoCookies);
  EXPECT_EQ(exchange("/check", cookies).find(fromServer), std::string::npos)
      << "a no-cookies request kept a cookie";
  exchange("/set", cookies);
  // Only the first call is accepted. The others are refused: a domain that does not match the URL,
  // an empty name, a URL without a host, and a value containing CRLF.
  ASSERT_TRUE(platform::setInternetCookie("http://127.0.0.1", "added", "2; path=/"));
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "other", "3; domain=example.com"));
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "", "4"));
  EXPECT_FALSE(platform::setInternetCookie("http://", "n", "5"));
  EXPECT_FALSE(platform::setInternetCookie("http://127.0.0.1", "n", "6\r\nX-Injected: 1"));
  const std::string line = exchange("/check", cookies);
  EXPECT_NE(line.find(fromServer + "=1"), std::string::npos) << line;
  EXPECT_NE(line.find("added=2"), std::string::npos) << line;
  EXPECT_EQ(line.find("other"), std::string::npos) << line;
  // A no-cookies request sends no Cookie line, even though the store now holds cookies.
  EXPECT_EQ(exchange("/check", kNoCookies), "");
  {
    OpenRequest own(server, "GET", "/check", kNoCookies);
    // The caller's own Cookie line is sent alone; nothing from the store is merged into it.
    ASSERT_TRUE(platform::addRequestHeader(own.request, "Cookie: mine=1\r\n"));
    platform::sendHttpRequest(own.request, "", "");
    own.readAll();
    EXPECT_EQ(headerLine(server.requests().back(), "Cookie"), "Cookie: mine=1")
        << "only the caller's cookies";
  }
  // Setting the same name again replaces the stored value instead of adding a second cookie.
  ASSERT_TRUE(platform::setInternetCookie("http://127.0.0.1", "added", "7; path=/"));
  const std::string replaced = exchange("/check", cookies);
  EXPECT_NE(replaced.find("added=7"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.find("added=2"), std::string::npos) << replaced;
}

TEST_P(InternetSuite, CredentialsGoToTheServer) {
  const std::string authorization = "Authorization: Basic dXNlcjpwYXNz\r\n";
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    // Answers 401 with a Basic challenge unless the request carries exactly this Authorization
    // line.
    out.write(request.raw.find(authorization) == std::string::npos
                  ? httpResponse(401, "who", "WWW-Authenticate: Basic realm=\"t\"\r\n")
                  : httpResponse(200, "in"));
  });
  const InternetHandle session = platform::openInternetSession(kAgent, "");
  const InternetHandle connection =
      platform::connectInternet(session, "127.0.0.1", server.port(), "user", "pass");
  const InternetHandle request =
      platform::openHttpRequest(connection, "GET", "/auth", "HTTP/1.1", kNoCookies);
  ASSERT_TRUE(platform::sendHttpRequest(request, "", ""));
  char buffer[16];
  // A single read into 16 bytes must deliver the whole two-byte body "in".
  EXPECT_EQ(std::string(buffer, platform::readInternetData(request, buffer, sizeof buffer)), "in");
  // Two requests when the backend waits for the challenge before sending credentials; one when it
  // sends them at once.
  EXPECT_EQ(server.requests().size(), rules().credentialsAfterChallenge ? 2u : 1u);
  // Closed by hand in the order OpenRequest uses: request, connection, session.
  for (InternetHandle h : {request, connection, session}) platform::closeInternetHandle(h);
}

// Closing from another thread while the owner waits in a send (silent
// server) or in a read (a body that stops halfway): the call returns, and
// every later call on the number fails.
TEST_P(InternetSuite, ClosingTheRequestFromAnotherThreadEndsABlockedCall) {
  HttpServer server([](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/half") != std::string::npos) {
      // The body announces 100 bytes but sends 5. holdSilent then keeps the connection open
      // without more data; on /silent nothing is sent at all.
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
      // 5 is the length of "first".
      ASSERT_EQ(platform::readInternetData(open.request, buffer, sizeof buffer), 5);
    }
    std::atomic<bool> closed{false};
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // closed is set before the close call. If the blocked call returns while closed is still
      // false, it returned before the close.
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
    // After the close the number fails every call, and the destructor's second close just returns
    // false.
    EXPECT_EQ(platform::readInternetData(open.request, buffer, sizeof buffer), 0);
    EXPECT_FALSE(platform::queryRawHeaders(open.request, buffer, sizeof buffer));
    EXPECT_FALSE(platform::isInternetHandleOpen(open.request));
  }
}

// What the fetch worker does past its body cap: stop reading a body that
// never ends and close the request. The close must not wait for the rest
// (under Wine closing a request first drains its body), and later
// requests work as before.
TEST_P(InternetSuite, ClosingInTheMiddleOfAnEndlessBodyDoesNotWaitForItsEnd) {
  std::atomic<bool> release{false};
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/endless") == std::string::npos) {
      out.write(httpResponse(200, "next"));
      return;
    }
    // The declared length is far larger than anything the test reads.
    out.write("HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n");
    const std::string piece(64 * 1024, 'z');
    // Writes 64 KiB pieces until release is set or a write fails, so the client always has more
    // body to read.
    while (!release && out.write(piece)) {
    }
    out.closeAfter();
  });
  OpenRequest open(server, "GET", "/endless");
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  size_t total = 0;
  char buffer[2048];
  // Reads 1 MiB first so that the close lands in the middle of the body. Every read must return
  // data.
  while (total < 1024 * 1024) {
    const int32_t n = platform::readInternetData(open.request, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    total += static_cast<size_t>(n);
  }
  // A future with a 30 s timeout lets a hanging close fail the test instead of hanging it, which a
  // plain join would do.
  std::promise<void> closed;
  std::future<void> done = closed.get_future();
  std::thread closer([&] {
    platform::closeInternetHandle(open.request);
    closed.set_value();
  });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the close waits for the end of an endless body";
  // Release only after the wait, so the handler stops writing and the closer thread can be joined.
  release = true;
  closer.join();
  // A new request on the same server must still work after the abandoned one.
  OpenRequest next(server, "GET", "/next");
  ASSERT_TRUE(platform::sendHttpRequest(next.request, "", ""));
  EXPECT_EQ(next.readAll(), "next");
}

// A close may come at any moment of a request: before the send, while it
// waits for the answer, between reads or inside one. Whatever the moment,
// the owner's calls return, nothing crashes, and the client's late writes
// land in memory that is still the request's.
TEST_P(InternetSuite, ClosingAtAnyMomentIsSafe) {
  const std::string body(64 * 1024, 'b');
  HttpServer server([&](const HttpRequest&, HttpExchange& out) {
    const std::string whole = httpResponse(200, body);
    // 8 KiB slices with 1 ms pauses. The handler stops once a write or a pause fails.
    for (size_t at = 0; at < whole.size(); at += 8192) {
      if (!out.write(std::string_view(whole).substr(at, 8192)) || !out.pause(1)) return;
    }
  });
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    OpenRequest open(server, "GET", "/r");
    std::thread closer([&] {
      // The delay grows by 500 µs each round, from 0 to 19.5 ms, so the close moves across the
      // send, the wait and the reads. Round 10, for example, closes after 5 ms.
      std::this_thread::sleep_for(std::chrono::microseconds(round * 500));
      platform::closeInternetHandle(open.request);
    });
    // The send's result is ignored. What was read must be a prefix of the body, of any length,
    // even 0.
    platform::sendHttpRequest(open.request, "", "");
    const std::string got = open.readAll();
    EXPECT_EQ(got, body.substr(0, got.size()));
    closer.join();
    EXPECT_FALSE(platform::isInternetHandleOpen(open.request));
  }
  // After all rounds, a full request must still get the whole 64 KiB.
  OpenRequest after(server, "GET", "/after");
  ASSERT_TRUE(platform::sendHttpRequest(after.request, "", ""));
  EXPECT_EQ(after.readAll(), body);
}

// What a fetch does when it gives up on a body (time limit, Stop, body
// cap): it closes the request in the middle of the body, then at once its
// connection and session, and the next fetch starts. However the client
// finishes those closes, no other request may be hit by them: neither the
// next one on the same thread nor one on another thread.
TEST_P(InternetSuite, ClosingRequestsInTheMiddleOfTheirBodiesLeavesOtherRequestsAlone) {
  const std::string streamed(16 * 1024, 's');
  HttpServer server([&](const HttpRequest& request, HttpExchange& out) {
    if (request.requestLine.find("/stream") == std::string::npos) {
      // Echoes the path. "GET /ok/1/5 HTTP/1.1" gives "/ok/1/5", so a body reaching the wrong
      // request shows up as a mismatch.
      out.write(httpResponse(200, request.requestLine.substr(4, request.requestLine.find(' ', 4) - 4)));
      return;
    }
    const std::string whole = httpResponse(200, streamed);
    for (size_t at = 0; at < whole.size(); at += 16 * 1024) {
      if (!out.write(std::string_view(whole).substr(at, 16 * 1024))) return;
    }
  });
  constexpr int kRounds = 60;
  std::mutex failuresLock;
  std::vector<std::string> failures;
  const auto abandonThenFetch = [&](int worker) {
    for (int round = 0; round < kRounds; ++round) {
      {
        OpenRequest abandoned(server, "GET", "/stream");
        if (platform::sendHttpRequest(abandoned.request, "", "")) {
          char buffer[2048];
          // Reads until at least 8 KiB have arrived or a read returns 0, which is about four reads
          // with a 2048-byte buffer. The rest of the 16 KiB is never read.
          for (size_t total = 0; total < 8 * 1024;) {
            const int32_t n = platform::readInternetData(abandoned.request, buffer, sizeof buffer);
            if (n == 0) break;
            total += static_cast<size_t>(n);
          }
        }
      }  // closed here: request, connection, session
      const std::string path = "/ok/" + std::to_string(worker) + "/" + std::to_string(round);
      OpenRequest next(server, "GET", path);
      const bool sent = platform::sendHttpRequest(next.request, "", "");
      const std::string body = next.readAll();
      // Failures are gathered under the lock from both threads and reported once after the join,
      // as a count out of 2 * kRounds, which is 120.
      if (!sent || body != path) {
        std::lock_guard<std::mutex> guard(failuresLock);
        failures.push_back(path + (sent ? " read \"" + body + "\"" : " not sent"));
      }
    }
  };
  std::vector<std::thread> workers;
  // Two workers run at the same time, so one worker's closes happen while the other's requests are
  // in flight.
  for (int worker = 0; worker < 2; ++worker) workers.emplace_back(abandonThenFetch, worker);
  for (std::thread& thread : workers) thread.join();
  if (!failures.empty()) {
    ADD_FAILURE() << failures.size() << " of " << 2 * kRounds << " requests failed, first "
                  << failures.front();
  }
}

TEST_P(InternetSuite, HandlesAreNeverReusedAndClosedOnesFail) {
  const InternetHandle a = platform::openInternetSession(kAgent, "");
  ASSERT_NE(a, 0);
  EXPECT_TRUE(platform::closeInternetHandle(a));
  // A second close of the same number fails.
  EXPECT_FALSE(platform::closeInternetHandle(a));
  const InternetHandle b = platform::openInternetSession(kAgent, "");
  // A later session gets a larger number, so a closed number is never handed out again.
  EXPECT_GT(b, a);
  // A closed session can no longer open connections.
  EXPECT_EQ(platform::connectInternet(a, "h", 80, "", ""), 0);
  EXPECT_EQ(platform::openHttpRequest(b, "GET", "/", "HTTP/1.1", 0), 0) << "a session is no connection";
  EXPECT_FALSE(platform::sendHttpRequest(b, "", "")) << "a session is no request";
  const InternetHandle c = platform::connectInternet(b, "127.0.0.1", 80, "", "");
  EXPECT_EQ(platform::openHttpRequest(c, "GET", "/", "HTTP/1.0", 0), 0);
  // 123456789 is a number that was never issued; calls on it fail or read nothing.
  EXPECT_FALSE(platform::addRequestHeader(123456789, "X: 1"));
  EXPECT_EQ(platform::readInternetData(123456789, nullptr, 0), 0);
  platform::closeInternetHandle(c);
  platform::closeInternetHandle(b);
}

TEST_P(InternetSuite, RequestOutlivesItsClosedSessionAndConnection) {
  HttpServer server(answer(httpResponse(200, "still")));
  OpenRequest open(server, "GET", "/");
  // The request keeps working after its connection and session are closed. The destructor's later
  // closes of those two numbers just return false.
  EXPECT_TRUE(platform::closeInternetHandle(open.connection));
  EXPECT_TRUE(platform::closeInternetHandle(open.session));
  ASSERT_TRUE(platform::sendHttpRequest(open.request, "", ""));
  EXPECT_EQ(open.readAll(), "still");
}

TEST_P(InternetSuite, ConnectionsAreReusedAcrossRequestsAndThreads) {
  HttpServer server(answer(httpResponse(200, "k")));
  for (int i = 0; i < 6; ++i) {
    // Each thread is joined before the next starts, and each opens its own session.
    std::thread([&] {
      OpenRequest open(server, "GET", "/k");
      platform::sendHttpRequest(open.request, "", "");
      EXPECT_EQ(open.readAll(), "k");
    }).join();
  }
  EXPECT_EQ(server.requests().size(), 6u);
  // All six requests went over one TCP connection, so connections are reused across sessions and
  // threads.
  EXPECT_EQ(server.connectionCount(), 1);
}

}  // namespace
}  // namespace testsupport
