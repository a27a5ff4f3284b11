// The internet layer over libcurl: the public calls over the table of open
// handles (platform/internet_handles.h).
#include "platform/internet.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/curl/internet_curl_resources.h"
#include "platform/curl/internet_curl_transfer.h"
#include "platform/internet_rules.h"
#include "platform/internet_handles.h"

namespace platform {
namespace {

// An open session handle's data; connections share it read-only through a shared pointer, so
// closing the session handle leaves connections made from it working.
struct Session {
  std::string agent;
  std::string proxy;  // host:port for plain HTTP; empty = direct
};

// An open connection handle's data; it holds its session, and each request opened on it copies
// these fields, so the request no longer needs this connection.
struct Connection {
  std::shared_ptr<const Session> session;
  std::string host;
  int32_t port = 80;
  std::string userName;
  std::string password;
};

using Handles = InternetHandles<Session, Connection, curl::Transfer>;

// Never destroyed: a worker still running at process exit may call in.
Handles& handles() {
  static Handles* const instance = new Handles;
  return *instance;
}

InternetHandle addObject(Handles::Object object) { return handles().add(std::move(object)); }

template <class T>
std::shared_ptr<T> findObject(InternetHandle handle) {
  // Callers treat a null result as an unknown or wrong handle and fail without touching libcurl.
  return handles().find<T>(handle);
}

// The cookie store's own line for a cookie of host: "domain, tail match,
// path, secure, expiry, name, value" separated by tabs. Without a domain
// attribute the cookie belongs to the host alone, exactly like one that the
// host's response set, so storing it again replaces rather than doubles it.
// A domain attribute is honoured only when host lies within it. Empty when
// the cookie cannot be stored.
std::string netscapeCookieLine(std::string_view host, std::string_view name, std::string_view data) {
  if (!cookiePartsValid(host, name, data)) return {};
  // Without a ';' the whole data is the value and the attribute loop never runs; e.g. data "abc;
  // Path=/x; Secure" for host "Site.cn" gives "site.cn, FALSE, /x, TRUE, 0, name, abc".
  const size_t semicolon = data.find(';');
  const std::string value(trimBlanks(data.substr(0, semicolon)));
  std::string domain = asciiLower(host), path = "/";
  bool tailMatch = false, secure = false;
  curl_off_t expires = 0;
  size_t pos = semicolon;
  // pos sits on a ';' and each round takes the text up to the next ';' or the end; an empty
  // attribute, as after a trailing ';', matches no key and is skipped.
  while (pos != std::string_view::npos && pos < data.size()) {
    const size_t next = data.find(';', pos + 1);
    const std::string attribute(
        trimBlanks(data.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1)));
    pos = next;
    const size_t equals = attribute.find('=');
    const std::string_view whole(attribute);
    const std::string key = asciiLower(trimBlanks(whole.substr(0, equals)));
    const std::string argument(equals == std::string::npos ? std::string_view()
                                                           : trimBlanks(whole.substr(equals + 1)));
    if (key == "path" && argument.starts_with("/")) {
      path = argument;
    } else if (key == "domain" && !argument.empty()) {
      std::string wanted = asciiLower(argument);
      // A leading dot is dropped, and a domain that does not contain the host rejects the whole
      // cookie instead of falling back to the host.
      if (wanted.front() == '.') wanted.erase(0, 1);
      if (!hostWithinDomain(host, wanted)) return {};
      domain = wanted;
      tailMatch = true;
    } else if (key == "expires") {
      const time_t when = curl_getdate(argument.c_str(), nullptr);
      // An unparsable date leaves the expiry as it was; 0 stays a session cookie, and when expires
      // and max-age both appear, the later one wins.
      if (when > 0) expires = when;
    } else if (key == "max-age") {
      // Relative to now; a non-numeric argument reads as 0, giving the current time.
      expires = static_cast<curl_off_t>(time(nullptr)) + std::atoll(argument.c_str());
    } else if (key == "secure") {
      secure = true;
    }
  }
  return domain + "\t" + (tailMatch ? "TRUE" : "FALSE") + "\t" + path + "\t" +
         (secure ? "TRUE" : "FALSE") + "\t" + std::to_string(expires) + "\t" + std::string(name) +
         "\t" + value;
}

}  // namespace

void initInternet() { curl::initOnce(); }

InternetHandle openInternetSession(std::string_view agent, std::string_view proxyList) {
  // Global libcurl setup must come before any handle is made.
  initInternet();
  auto session = std::make_shared<Session>();
  session->agent = std::string(agent);
  session->proxy = httpProxyFrom(proxyList);
  // Stored as a const Session so that findObject<const Session> finds it.
  return addObject(std::shared_ptr<const Session>(std::move(session)));
}

InternetHandle connectInternet(InternetHandle session, std::string_view host, int32_t port,
                               std::string_view userName, std::string_view password) {
  auto owner = findObject<const Session>(session);
  if (owner == nullptr) return 0;
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(owner);
  connection->host = std::string(host);
  connection->port = port;
  connection->userName = std::string(userName);
  connection->password = std::string(password);
  return addObject(std::shared_ptr<const Connection>(std::move(connection)));
}

InternetHandle openHttpRequest(InternetHandle connection, std::string_view method,
                               std::string_view path, std::string_view version, uint32_t flags) {
  // Only an empty version or "HTTP/1.1" is accepted; anything else opens no request.
  if (!version.empty() && version != "HTTP/1.1") return 0;
  const auto owner = findObject<const Connection>(connection);
  if (owner == nullptr) return 0;
  curl::RequestTarget target;
  target.agent = owner->session->agent;
  target.proxy = owner->session->proxy;
  target.host = owner->host;
  target.port = owner->port;
  target.userName = owner->userName;
  target.password = owner->password;
  target.method = std::string(method);
  target.path = std::string(path);
  // This flag also picks which pool of reused libcurl handles the transfer draws from.
  target.cookies = (flags & kRequestNoCookies) == 0;
  return addObject(std::make_shared<curl::Transfer>(std::move(target)));
}

bool addRequestHeader(InternetHandle request, std::string_view line) {
  const auto transfer = findObject<curl::Transfer>(request);
  return transfer != nullptr && transfer->addHeader(line);
}

bool sendHttpRequest(InternetHandle request, std::string_view headerText, std::string_view body) {
  const auto transfer = findObject<curl::Transfer>(request);
  return transfer != nullptr && transfer->send(headerText, body);
}

int32_t readInternetData(InternetHandle request, char* buffer, int32_t size) {
  const auto transfer = findObject<curl::Transfer>(request);
  return transfer == nullptr ? 0 : transfer->read(buffer, size);
}

bool queryRawHeaders(InternetHandle request, char* buffer, int32_t size) {
  const auto transfer = findObject<curl::Transfer>(request);
  return transfer != nullptr && transfer->queryHeaders(buffer, size);
}

bool setInternetCookie(std::string_view url, std::string_view name, std::string_view data) {
  std::string_view host = url;
  if (host.starts_with("http://")) host.remove_prefix(7);
  host = host.substr(0, host.find_first_of("/:"));
  const std::string line = netscapeCookieLine(host, name, data);
  if (line.empty()) return false;
  // A throwaway easy handle on the process share writes the line into the shared cookie store; the
  // empty cookie file turns its cookie engine on, which the cookie list needs.
  const curl::Easy easy;
  if (easy.get() == nullptr) return false;
  curl_easy_setopt(easy.get(), CURLOPT_SHARE, curl::processShare());
  curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
  return curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
}

bool closeInternetHandle(InternetHandle handle) {
  // Taking the handle out of the table first makes every later lookup fail; abort then wakes a
  // thread still driving the transfer, which is destroyed when the last shared pointer to it goes.
  const std::optional<Handles::Object> object = handles().take(handle);
  if (!object) return false;
  if (auto* transfer = std::get_if<std::shared_ptr<curl::Transfer>>(&*object)) (*transfer)->abort();
  return true;
}

bool isInternetHandleOpen(InternetHandle handle) {
  return handles().contains(handle);
}

}  // namespace platform
