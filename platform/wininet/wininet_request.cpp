#include "platform/wininet/wininet_request.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/internet.h"

namespace platform::wininet {

// What a request shares with WinInet's threads: the outcome of the pending
// operation and the buffers it uses. Each open request handle holds one
// reference (its callback context), dropped when WinInet reports the
// handle closing, so the buffers outlive every operation on it.
struct Completion {
  std::mutex lock;
  std::condition_variable changed;
  bool complete = false;
  bool succeeded = false;
  bool cancelled = false;  // for good: the request was closed

  std::string headers;  // the header text being sent
  std::string body;     // the body being sent
  char buffer[16384] = {};
  DWORD count = 0;  // bytes WinInet put into buffer
  DWORD available = 0;  // bytes WinInet holds ready to read

  void arm() {
    std::lock_guard<std::mutex> guard(lock);
    complete = false;
  }
  void finish(bool ok) {
    {
      std::lock_guard<std::mutex> guard(lock);
      complete = true;
      succeeded = ok;
    }
    changed.notify_all();
  }
  void cancel() {
    {
      std::lock_guard<std::mutex> guard(lock);
      cancelled = true;
    }
    changed.notify_all();
  }
  // Waits for the pending operation; false when it failed or the request
  // was closed meanwhile.
  bool wait() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return complete || cancelled; });
    return complete && succeeded && !cancelled;
  }
};

namespace {

using CompletionRef = std::shared_ptr<Completion>;

// Runs on the calling thread or a WinInet thread; takes only the
// completion's own lock, never a request's, since WinInet may call it from
// inside a call made under the request's handle lock.
void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  if (context == 0) return;
  auto* holder = reinterpret_cast<CompletionRef*>(context);
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
    (*holder)->finish(result != nullptr && result->dwResult != 0);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    delete holder;  // the last callback for this handle
  }
}

bool isRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header of the latest answer; empty when it is missing.
std::string queryHeader(HINTERNET request, DWORD info) {
  std::string value(1024, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD length = static_cast<DWORD>(value.size());
    if (HttpQueryInfoA(request, info, value.data(), &length, nullptr)) {
      value.resize(length);
      return value;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    value.assign(length + 1, '\0');
  }
  return {};
}

// Closes a request handle, then a redirect's own connection handle, then
// lets go of the request's connection and session (closing them when no
// one else holds them), on a thread of their own. Under Wine closing a
// request whose body has not been read to the end first reads and discards
// the rest for as long as the server keeps sending without a pause
// (endlessly, for an endless body); the caller must not wait for that.
// The parents go last: closing a parent makes WinInet close its children
// too, and a request handle closed that way is freed at once and handed to
// the next request opened anywhere in the process, which the late close
// would then abort instead.
struct LateClose {
  std::shared_ptr<const Connection> parent;  // declared first, so released last
  OwnedHandle hopConnection;
  OwnedHandle request;

  void run() {
    request.reset();
    hopConnection.reset();
    parent.reset();
  }
};

void closeLater(OwnedHandle request, OwnedHandle hopConnection,
                std::shared_ptr<const Connection> parent) {
  auto job = std::make_shared<LateClose>();
  job->parent = std::move(parent);
  job->hopConnection = std::move(hopConnection);
  job->request = std::move(request);
  try {
    std::thread([job] { job->run(); }).detach();
  } catch (const std::system_error&) {
    job->run();  // no thread to be had: closed here, in the same order
  }
}

}  // namespace

std::shared_ptr<Session> openSession(std::string_view agent, std::string_view proxyList) {
  const std::string proxy = httpProxyFrom(proxyList);
  const std::string list = "http=" + proxy;
  const std::string agentText(agent);
  HINTERNET handle = InternetOpenA(agentText.c_str(),
                                   proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                                   proxy.empty() ? nullptr : list.c_str(), nullptr, INTERNET_FLAG_ASYNC);
  if (handle == nullptr) return nullptr;
  auto session = std::make_shared<Session>();
  session->handle = OwnedHandle(handle);
  if (InternetSetStatusCallbackA(handle, &onStatus) == INTERNET_INVALID_STATUS_CALLBACK) return nullptr;
  return session;
}

std::shared_ptr<Connection> openConnection(std::shared_ptr<const Session> session,
                                           std::string_view host, int32_t port,
                                           std::string_view userName, std::string_view password) {
  auto connection = std::make_shared<Connection>();
  connection->session = std::move(session);
  connection->host = std::string(host);
  connection->port = port;
  connection->userName = std::string(userName);
  connection->password = std::string(password);
  if (!validHost(host) || !validPort(port)) return connection;  // fails at send
  HINTERNET handle = InternetConnectA(
      connection->session->handle.get(), connection->host.c_str(), static_cast<INTERNET_PORT>(port),
      userName.empty() ? nullptr : connection->userName.c_str(),
      password.empty() ? nullptr : connection->password.c_str(), INTERNET_SERVICE_HTTP, 0, 0);
  if (handle == nullptr) return nullptr;
  connection->handle = OwnedHandle(handle);
  return connection;
}

Request::Request(std::shared_ptr<const Connection> connection, std::string_view method,
                 std::string_view path, uint32_t flags)
    : connection_(std::move(connection)), completion_(std::make_shared<Completion>()),
      method_(method) {
  // Never from or into the cache; redirects are followed here.
  flags_ = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
  if ((flags & kRequestReload) != 0) flags_ |= INTERNET_FLAG_RELOAD;
  if ((flags & kRequestNoCookies) != 0) flags_ |= INTERNET_FLAG_NO_COOKIES;
  target_.host = connection_->host;
  target_.port = connection_->port;
  target_.path = requestPath(path);
  opened_ = connection_->handle.get() == nullptr || openHop(target_);
}

Request::~Request() { abort(); }

bool Request::openHop(const Target& target) {
  OwnedHandle ownConnection;
  HINTERNET parent = connection_->handle.get();
  const bool original = target.host == connection_->host && target.port == connection_->port;
  if (!original) {
    ownConnection = OwnedHandle(InternetConnectA(connection_->session->handle.get(), target.host.c_str(),
                                                 static_cast<INTERNET_PORT>(target.port), nullptr,
                                                 nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    parent = ownConnection.get();
    if (parent == nullptr) return false;
  }
  // The callback context: one reference to the completion, released by
  // the callback when WinInet closes the handle. When no handle comes
  // back it is left alone: WinInet may still have reported a closing.
  auto* holder = new CompletionRef(completion_);
  const DWORD flags = flags_ | (target.secure ? INTERNET_FLAG_SECURE : 0);
  HINTERNET handle = HttpOpenRequestA(parent, method_.empty() ? nullptr : method_.c_str(),
                                      target.path.c_str(), "HTTP/1.1", nullptr, nullptr, flags,
                                      reinterpret_cast<DWORD_PTR>(holder));
  if (handle == nullptr) return false;
  OwnedHandle previousConnection, previous;  // closed in this order's reverse
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (closed_) {
      InternetCloseHandle(handle);
      return false;
    }
    previous = std::move(request_);
    request_ = OwnedHandle(handle);
    if (!original) {
      previousConnection = std::move(hopConnection_);
      hopConnection_ = std::move(ownConnection);
    }
    target_ = target;
  }
  // The previous hop's answer (a redirect) may have a body left unread.
  if (previous.get() != nullptr) {
    closeLater(std::move(previous), std::move(previousConnection), connection_);
  }
  return true;
}

template <class Call>
bool Request::runAsync(Call call) {
  completion_->arm();
  pended_ = false;
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (closed_ || request_.get() == nullptr) return false;
    if (call(request_.get())) return true;
    if (GetLastError() != ERROR_IO_PENDING) return false;
  }
  pended_ = true;
  waiting_ = true;
  const bool ok = completion_->wait();
  waiting_ = false;
  return ok;
}

bool Request::addHeader(std::string_view line) {
  std::lock_guard<std::mutex> guard(callLock_);
  if (sent_) return false;
  {
    std::lock_guard<std::mutex> handleGuard(handleLock_);
    if (closed_) return false;
  }
  std::string kept = addedLine(line);
  if (!kept.empty()) addedLines_.push_back(std::move(kept));
  return true;
}

bool Request::sendHop(const std::string& headers) {
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (closed_) return false;
    for (const std::string& line : addedLines_) {
      const std::string withEnd = line + "\r\n";
      HttpAddRequestHeadersA(request_.get(), withEnd.c_str(), static_cast<DWORD>(withEnd.size()), 0);
    }
  }
  completion_->headers = headers;  // no operation is pending now
  const std::string& text = completion_->headers;
  const std::string& body = completion_->body;
  return runAsync([&](HINTERNET request) {
    return HttpSendRequestA(request, text.empty() ? nullptr : text.c_str(), static_cast<DWORD>(text.size()),
                            body.empty() ? nullptr : const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size()));
  });
}

bool Request::redirectFrom(Target& target) {
  std::string location;
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (closed_) return false;
    DWORD status = 0, length = sizeof status;
    if (!HttpQueryInfoA(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                        &length, nullptr) ||
        !isRedirect(status)) {
      return false;
    }
    location = queryHeader(request_.get(), HTTP_QUERY_LOCATION);
    if (location.empty()) return false;  // a redirect status without a place is the answer
    // Like a browser: 303 asks for a GET, and so do 301 and 302 after a POST.
    const std::string method = asciiUpper(method_);
    if (status == 303 ? method != "HEAD" : (status <= 302 && method == "POST")) {
      method_ = "GET";
      completion_->body.clear();  // no operation is pending now
    }
  }
  const std::optional<Target> next = redirectTarget(target_, location);
  if (!next) {
    failed_ = true;  // another scheme or a bad host: not followed, the request fails
    return false;
  }
  target = *next;
  return true;
}

bool Request::send(std::string_view headerText, std::string_view body) {
  std::lock_guard<std::mutex> guard(callLock_);
  if (sent_) return false;
  sent_ = true;
  if (connection_->handle.get() == nullptr) {  // bad host or port: nothing goes out
    failed_ = true;
    return false;
  }
  const std::string headers = headerTextWithoutFraming(headerText);
  completion_->body = std::string(body);
  bodyUnfinished_ = true;
  for (int hop = 0;; ++hop) {
    if (!sendHop(headers)) {
      failed_ = true;
      return false;
    }
    Target next;
    if (!redirectFrom(next)) {
      if (failed_) {
        abort();
        return false;
      }
      noteBodyLength();
      return true;
    }
    if (hop == kMaxRedirects || !openHop(next)) {
      failed_ = true;
      abort();
      return false;
    }
  }
}

// A body known to be empty or fully read needs no draining on close.
void Request::noteBodyLength() {
  std::string length;
  DWORD status = 0, size = sizeof status;
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (closed_) return;
    HttpQueryInfoA(request_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    length = queryHeader(request_.get(), HTTP_QUERY_CONTENT_LENGTH);
  }
  bodyLeft_ = -1;
  if (!length.empty() && length.size() < 19 &&
      std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    bodyLeft_ = std::stoll(length);
  }
  if (status == 204 || status == 304 || asciiUpper(method_) == "HEAD" || bodyLeft_ == 0) {
    bodyUnfinished_ = false;
  }
}

int32_t Request::read(char* buffer, int32_t size) {
  std::lock_guard<std::mutex> guard(callLock_);
  if (!sent_ || failed_ || buffer == nullptr || size <= 0) return 0;
  const DWORD wanted = std::min<DWORD>(static_cast<DWORD>(size), sizeof completion_->buffer);
  // InternetReadFile waits until the whole buffer is filled; asking only
  // for what has arrived hands a slow body out as it comes. The count lives
  // in the completion, like the read buffer: WinInet may write it after a
  // close has ended the wait.
  DWORD& available = completion_->available;
  available = 0;
  const auto query = [&](HINTERNET request) { return InternetQueryDataAvailable(request, &available, 0, 0); };
  if (!runAsync(query)) return 0;
  if (pended_ && !runAsync(query)) return 0;  // a pending query tells its count to the next one
  // Only a read that delivers nothing is taken as the end of the body.
  const DWORD asked = available == 0 ? wanted : std::min(wanted, available);
  completion_->count = 0;
  const bool ok = runAsync([&](HINTERNET request) {
    return InternetReadFile(request, completion_->buffer, asked, &completion_->count);
  });
  if (!ok) return 0;
  const DWORD count = std::min(completion_->count, asked);
  if (bodyLeft_ > 0) bodyLeft_ -= std::min<int64_t>(count, bodyLeft_);
  if (count == 0 || bodyLeft_ == 0) bodyUnfinished_ = false;  // the end of the body
  std::memcpy(buffer, completion_->buffer, count);
  return static_cast<int32_t>(count);
}

bool Request::queryHeaders(char* buffer, int32_t size) {
  std::lock_guard<std::mutex> guard(callLock_);
  if (!sent_ || failed_ || buffer == nullptr || size <= 0) return false;
  std::string block(static_cast<size_t>(size), '\0');
  DWORD length = static_cast<DWORD>(size);
  {
    std::lock_guard<std::mutex> handleGuard(handleLock_);
    if (closed_ || !HttpQueryInfoA(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length,
                                   nullptr)) {
      return false;
    }
  }
  if (static_cast<size_t>(length) + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(buffer, block.data(), length);
  buffer[length] = '\0';
  return true;
}

// The handles leave the object under the lock, so no call can use them
// any more, and are closed outside it: exactly once, and never while a
// waiting call is still asleep (it is woken first). A pending WinInet
// operation keeps its handle alive inside WinInet and fails.
void Request::abort() {
  OwnedHandle connection, request;  // destroyed in reverse: request first
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    closed_ = true;
    request = std::move(request_);
    connection = std::move(hopConnection_);
  }
  completion_->cancel();
  // A pending operation holds the handle inside WinInet, so the close
  // returns at once and any draining happens on WinInet's thread.
  if (request.get() != nullptr && bodyUnfinished_ && !waiting_) {
    closeLater(std::move(request), std::move(connection), connection_);
  }
}

}  // namespace platform::wininet
