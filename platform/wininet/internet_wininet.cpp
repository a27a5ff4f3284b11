// The internet layer over WinInet: the public calls over the table of open
// handles (platform/internet_handles.h), whose numbers are never reused,
// unlike WinInet's own handle values, which are handed out again as soon
// as they are free.
//
// WinInet is called as the fetch worker's table has it (InternetOpenA with
// the agent text, INTERNET_OPEN_TYPE_DIRECT, or INTERNET_OPEN_TYPE_PROXY
// with "http=host:port"; INTERNET_FLAG_RELOAD, INTERNET_FLAG_NO_COOKIES for
// kRequestNoCookies; HttpAddRequestHeadersA with modifiers 0; the raw
// header block by HTTP_QUERY_RAW_HEADERS_CRLF; InternetSetCookieA), with
// three additions: the session is asynchronous (INTERNET_FLAG_ASYNC, see
// wininet_request.h) so that a close from another thread ends a waiting
// call; every request carries INTERNET_FLAG_NO_CACHE_WRITE, since nothing
// may be cached; and INTERNET_FLAG_NO_AUTO_REDIRECT, since redirects are
// counted here. The proxy list is reduced to its "http=" entry first, so
// that both backends read a list alike.
//
// What goes out is what WinInet makes of the call, which differs from the
// libcurl backend in a few places (all seen under Wine 8; the tests read
// them from one table, kWireRules in tests/support/internet_backend.h):
// - Header order: the request line, the lines added with addRequestHeader,
//   Host, then WinInet's own lines (User-Agent; Content-Length for a body,
//   and for every method other than "GET" as written, so also "get" and an
//   empty POST carry "Content-Length: 0"; Cache-Control: no-cache for those
//   methods too), then the header text of sendHttpRequest. Cookies from the
//   store come as a Cookie line of WinInet's own.
//   A line added with addRequestHeader goes out with exactly one space
//   after its colon.
// - Through a proxy WinInet may add a Proxy-Connection line, and the
//   absolute URL of the request line names the port (":80").
// - A connection's credentials go out only in answer to a 401 challenge
//   (libcurl sends Basic credentials with the first request).
// - The raw header block is rebuilt by WinInet from the parsed lines: the
//   space after each colon is normalised and trailing spaces are gone.
// - Redirects are followed here rather than by WinInet (Wine follows a
//   loop without end): at most kMaxRedirects hops, http and https, POST
//   turning into GET after 301, 302 and 303 as browsers do; the added and
//   given header lines go with every hop; cookies set by a hop are stored.
//   A Location resolves as libcurl resolves it: its fragment dropped,
//   "?query" against the current path, leading "./" and "../" through the
//   folders. Two differences remain, not made on purpose: a Location of a
//   fragment alone repeats the current request (libcurl goes to its
//   folder), and WinInet removes dot segments inside a path ("/a/./b" goes
//   out as "/a/b"; libcurl sends the path as written).
// - The cookie store is WinInet's; a cookie with an expiry outlives the
//   process there, one without lives as long as the process.
// initInternet has nothing to prepare: WinInet starts on first use and a
// closed socket raises no signal on Windows.
#include "platform/internet.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/internet_handles.h"
#include "platform/wininet/request_text.h"
#include "platform/wininet/wininet_request.h"

namespace platform {
namespace {

using wininet::Connection;
using wininet::Request;
using wininet::Session;

using Handles = InternetHandles<Session, Connection, Request>;

// Never destroyed: a worker still running at process exit may call in.
Handles& handles() {
  static Handles* const instance = new Handles;
  return *instance;
}

InternetHandle addObject(Handles::Object object) { return handles().add(std::move(object)); }

template <class T>
std::shared_ptr<T> findObject(InternetHandle handle) {
  return handles().find<T>(handle);
}

}  // namespace

void initInternet() {}

InternetHandle openInternetSession(std::string_view agent, std::string_view proxyList) {
  std::shared_ptr<const Session> session = wininet::openSession(agent, proxyList);
  return session == nullptr ? 0 : addObject(std::move(session));
}

InternetHandle connectInternet(InternetHandle session, std::string_view host, int32_t port,
                               std::string_view userName, std::string_view password) {
  auto owner = findObject<const Session>(session);
  if (owner == nullptr) return 0;
  std::shared_ptr<const Connection> connection =
      wininet::openConnection(std::move(owner), host, port, userName, password);
  return connection == nullptr ? 0 : addObject(std::move(connection));
}

InternetHandle openHttpRequest(InternetHandle connection, std::string_view method,
                               std::string_view path, std::string_view version, uint32_t flags) {
  if (!version.empty() && version != "HTTP/1.1") return 0;
  auto owner = findObject<const Connection>(connection);
  if (owner == nullptr) return 0;
  auto request = std::make_shared<Request>(std::move(owner), method, path, flags);
  return request->opened() ? addObject(std::move(request)) : 0;
}

bool addRequestHeader(InternetHandle request, std::string_view line) {
  const auto found = findObject<Request>(request);
  return found != nullptr && found->addHeader(line);
}

bool sendHttpRequest(InternetHandle request, std::string_view headerText, std::string_view body) {
  const auto found = findObject<Request>(request);
  return found != nullptr && found->send(headerText, body);
}

int32_t readInternetData(InternetHandle request, char* buffer, int32_t size) {
  const auto found = findObject<Request>(request);
  return found == nullptr ? 0 : found->read(buffer, size);
}

bool queryRawHeaders(InternetHandle request, char* buffer, int32_t size) {
  const auto found = findObject<Request>(request);
  return found != nullptr && found->queryHeaders(buffer, size);
}

bool setInternetCookie(std::string_view url, std::string_view name, std::string_view data) {
  const std::string_view host = wininet::cookieHost(url);
  if (!wininet::cookieAllowed(host, name, data)) return false;
  const std::string address = "http://" + std::string(host);
  return InternetSetCookieA(address.c_str(), std::string(name).c_str(), std::string(data).c_str()) != FALSE;
}

bool closeInternetHandle(InternetHandle handle) {
  const std::optional<Handles::Object> object = handles().take(handle);
  if (!object) return false;
  if (auto* request = std::get_if<std::shared_ptr<Request>>(&*object)) (*request)->abort();
  return true;
}

bool isInternetHandleOpen(InternetHandle handle) {
  return handles().contains(handle);
}

}  // namespace platform
