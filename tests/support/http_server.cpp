/*
 * Runs a loopback HTTP/1.1 server for tests. An acceptor thread waits on the listening socket and
 * gives each connection its own thread. That thread splits the byte stream into requests at the
 * blank line and Content-Length, records each under the lock, and passes it to the current handler
 * with an HttpExchange for the reply. stop() sets the stopping flag, shuts connections down, wakes
 * the acceptor and joins every thread; exchanges, waits and reads all watch that flag. The free
 * functions at the end build reply bytes for handlers to write.
 */
#include "tests/support/http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace testsupport {
namespace {

// The few socket calls the server needs, on POSIX and on Winsock.
namespace net {
#ifdef _WIN32
SOCKET raw(SocketId fd) { return static_cast<SOCKET>(fd); }

// Winsock counts its users; each server is one.
bool start() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
void finish() { WSACleanup(); }
SocketId openListener() {
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return fd == INVALID_SOCKET ? -1 : static_cast<SocketId>(fd);
}
SocketId acceptFrom(SocketId listener) {
  const SOCKET fd = ::accept(raw(listener), nullptr, nullptr);
  return fd == INVALID_SOCKET ? -1 : static_cast<SocketId>(fd);
}
void closeSocket(SocketId fd) { ::closesocket(raw(fd)); }
void shutdownBoth(SocketId fd) { ::shutdown(raw(fd), SD_BOTH); }
long sendSome(SocketId fd, const char* data, size_t size) {
  // send takes an int length, so one call sends at most 2^30 bytes, and HttpExchange::write loops
  // for the rest.
  return ::send(raw(fd), data, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
}
long receiveSome(SocketId fd, char* data, size_t size) {
  return ::recv(raw(fd), data, static_cast<int>(size), 0);
}
// Winsock reports no EINTR here, so a failed send always ends the write.
bool interrupted() { return false; }
void setOption(SocketId fd, int level, int name) {
  const BOOL yes = TRUE;
  ::setsockopt(raw(fd), level, name, reinterpret_cast<const char*>(&yes), sizeof yes);
}
// True when fd has something to read (or has closed) within ms.
bool readable(SocketId fd, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(raw(fd), &set);
  // Example: 20 ms gives {0 s, 20000 us}. Winsock ignores the first argument of select.
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  return ::select(0, &set, nullptr, nullptr, &wait) > 0;
}
#else
int raw(SocketId fd) { return static_cast<int>(fd); }
bool start() { return true; }
void finish() {}
// SOCK_CLOEXEC keeps these sockets from being inherited across an exec.
SocketId openListener() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
SocketId acceptFrom(SocketId listener) {
  return ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
}
void closeSocket(SocketId fd) { ::close(static_cast<int>(fd)); }
void shutdownBoth(SocketId fd) { ::shutdown(static_cast<int>(fd), SHUT_RDWR); }
long sendSome(SocketId fd, const char* data, size_t size) {
  // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE.
  return ::send(static_cast<int>(fd), data, size, MSG_NOSIGNAL);
}
long receiveSome(SocketId fd, char* data, size_t size) {
  return ::recv(static_cast<int>(fd), data, size, 0);
}
bool interrupted() { return errno == EINTR; }
void setOption(SocketId fd, int level, int name) {
  const int yes = 1;
  ::setsockopt(static_cast<int>(fd), level, name, &yes, sizeof yes);
}
bool readable(SocketId fd, int ms) {
  pollfd item{static_cast<int>(fd), POLLIN, 0};
  // poll also counts POLLHUP and POLLERR without being asked, so a closed peer counts as readable.
  return ::poll(&item, 1, ms) > 0;
}
#endif
}  // namespace net

// Receives what is there, waiting for it; 0 once the server stops. On
// Winsock (and Wine) a shutdown does not wake a thread blocked in recv, so
// the wait there looks at the stop flag every 20 ms.
long receiveUnlessStopping(SocketId fd, char* data, size_t size, const std::atomic<bool>& stopping) {
#ifdef _WIN32
  while (!net::readable(fd, 20)) {
    if (stopping) return 0;
  }
#else
  (void)stopping;
#endif
  return net::receiveSome(fd, data, size);
}

std::string lower(std::string_view text) {
  std::string out(text);
  // Lowers only ASCII letters, so header names match whatever case the client used.
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return out;
}

// Content-Length of a request head, 0 when absent.
size_t contentLength(std::string_view head) {
  const std::string lowered = lower(head);
  // The leading CR LF skips the request line and anchors the match at the start of a header line.
  const size_t at = lowered.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 17 is the length of CR LF plus "content-length:". strtoul skips spaces after the colon and
  // stops at the CR, and a value without digits reads as 0.
  return std::strtoul(lowered.c_str() + at + 17, nullptr, 10);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    // Other codes still get a reason phrase, so the status line keeps its three parts.
    default: return "Status";
  }
}

}  // namespace

// Loops because send may take only part of the bytes. EINTR retries; a stop, a closed peer or any
// other error returns false with the rest unsent.
bool HttpExchange::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (server_.stopping_) return false;
    const long sent = net::sendSome(fd_, bytes.data(), bytes.size());
    if (sent < 0 && net::interrupted()) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// True when ms passed with no stop, so a handler can delay a reply and give up as soon as the
// server stops.
bool HttpExchange::pause(int ms) { return server_.waitStop(ms); }

// Marks the connection to close after the handler. It then reads and drops whatever the client
// sends, never replying, until the client closes or the server stops.
void HttpExchange::holdSilent() {
  close_ = true;
  while (!server_.stopping_) {
    if (net::readable(fd_, 20)) {
      char byte[256];
      if (net::receiveSome(fd_, byte, sizeof byte) <= 0) return;  // client closed
    }
  }
}

HttpServer::HttpServer(Handler handler, uint16_t port) : handler_(std::move(handler)) {
  if (!net::start()) return;
#ifndef _WIN32
  // stop() writes to this pipe to wake the acceptor from its poll, which has no timeout.
  if (::pipe(wakePipe_) != 0) return;
#endif
  const SocketId fd = net::openListener();
  if (fd < 0) return;
#ifndef _WIN32
  net::setOption(fd, SOL_SOCKET, SO_REUSEADDR);  // on Winsock it would let others take the port
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Listens on loopback only. With port 0 the system picks a free port, and getsockname reads it
  // back into port_.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(net::raw(fd), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(net::raw(fd), 128) != 0 ||
      ::getsockname(net::raw(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    net::closeSocket(fd);
    return;
  }
  // The listener and acceptor are set only after every step succeeded; an earlier return leaves no
  // thread for stop() to join.
  listenFd_ = fd;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
  // stop() must finish before the pipe closes, because the acceptor may still be polling its read
  // end.
  stop();
#ifndef _WIN32
  for (int end : wakePipe_) {
    if (end >= 0) ::close(end);
  }
#endif
  net::finish();
}

std::string HttpServer::url(std::string_view path) const {
  return "http://" + hostPort() + std::string(path);
}

std::string HttpServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy, so callers can read it while connection threads keep appending.
  return requests_;
}

void HttpServer::setHandler(Handler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  // Applies from the next request on; a request already being handled keeps the handler serve()
  // copied for it.
  handler_ = std::move(handler);
}

void HttpServer::stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // exchange lets only the first call do the work, so the destructor's call after an explicit
    // stop() returns here. Shutting connections down unblocks POSIX threads waiting in recv and
    // makes their sends fail.
    if (stopping_.exchange(true)) return;
    for (SocketId fd : openFds_) net::shutdownBoth(fd);
  }
  // This wakes handlers sleeping in pause(); the pipe byte below wakes the acceptor's poll.
  stopSignal_.notify_all();
#ifndef _WIN32
  if (wakePipe_[1] >= 0) (void)!::write(wakePipe_[1], "x", 1);
#endif
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // With the acceptor joined, no thread can be added. Swapping under the lock lets the joins run
    // without it, which each serve() needs to remove its socket at the end.
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread.join();
  if (listenFd_ >= 0) net::closeSocket(listenFd_);
}

bool HttpServer::waitStop(int ms) {
  std::unique_lock<std::mutex> guard(lock_);
  return !stopSignal_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void HttpServer::acceptLoop() {
  while (!stopping_) {
#ifdef _WIN32
    // No pipe to wake a wait on Winsock: look at the stop flag every 20 ms.
    if (!net::readable(listenFd_, 20)) continue;
#else
    pollfd items[2] = {{static_cast<int>(listenFd_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    // A new connection or the stop byte on the pipe ends the wait; EINTR just goes round again.
    if (::poll(items, 2, -1) < 0 && errno != EINTR) return;
    if (stopping_) return;
    if ((items[0].revents & POLLIN) == 0) continue;
#endif
    if (stopping_) return;
    const SocketId fd = net::acceptFrom(listenFd_);
    if (fd < 0) continue;
    net::setOption(fd, IPPROTO_TCP, TCP_NODELAY);
    std::lock_guard<std::mutex> guard(lock_);
    // Checked again under the lock that stop() holds while shutting sockets down. A socket
    // accepted after that shutdown would never be shut, and its thread could block in recv
    // forever, so it is closed instead.
    if (stopping_) {
      net::closeSocket(fd);
      return;
    }
    openFds_.insert(fd);
    // Connections are numbered from 1, and each request records its number, so tests can tell
    // which requests shared a connection.
    const int number = ++connections_;
    threads_.emplace_back([this, fd, number] { serve(fd, number); });
  }
}

void HttpServer::serve(SocketId fd, int number) {
  std::string buffer;
  bool open = true;
  while (open && !stopping_) {
    size_t headEnd;
    // Reads until the blank line after the head arrives. Bytes past it may be the body or a next
    // pipelined request, and they stay in buffer.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      char chunk[16384];
      const long got = receiveUnlessStopping(fd, chunk, sizeof chunk, stopping_);
      if (got <= 0) {
        open = false;
        break;
      }
      buffer.append(chunk, static_cast<size_t>(got));
    }
    if (!open) break;
    // Example: a head whose blank line starts at index 100 with Content-Length: 5 gives 100 + 4 +
    // 5 = 109 bytes. The head passed in keeps its last CR LF.
    const size_t total = headEnd + 4 + contentLength(std::string_view(buffer).substr(0, headEnd + 2));
    while (buffer.size() < total) {
      char chunk[16384];
      const long got = receiveUnlessStopping(fd, chunk, sizeof chunk, stopping_);
      // If the peer closes early, the body is short; the request is still recorded with what
      // arrived.
      if (got <= 0) break;
      buffer.append(chunk, static_cast<size_t>(got));
    }
    HttpRequest request;
    request.raw = buffer.substr(0, std::min(total, buffer.size()));
    request.requestLine = buffer.substr(0, buffer.find("\r\n"));
    request.body = request.raw.substr(std::min(headEnd + 4, request.raw.size()));
    request.connection = number;
    // Only this request's bytes are erased, so a following pipelined request is handled on the
    // next turn.
    buffer.erase(0, request.raw.size());
    Handler handler;
    {
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(request);
      // The handler is copied so it runs outside the lock; handlers may then call requests() or
      // setHandler() without deadlock.
      handler = handler_;
    }
    HttpExchange exchange(*this, fd);
    if (handler) handler(request, exchange);
    // The connection stays open for more requests unless the exchange was marked to close.
    open = !exchange.close_;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // The socket is removed under the lock, so stop() never shuts down a socket number this thread
  // has closed.
  openFds_.erase(fd);
  net::closeSocket(fd);
}

std::string httpResponse(int status, std::string_view body, std::string_view extraHeaders) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  // Content-Length comes from the body, so extraHeaders should be whole header lines, each ending
  // in CR LF.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out.append(extraHeaders);
  out += "\r\n";
  out.append(body);
  return out;
}

std::string chunkedResponse(std::string_view body, size_t chunkSize) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t at = 0; at < body.size(); at += chunkSize) {
    const std::string_view piece = body.substr(at, chunkSize);
    std::string size;
    // Writes the piece size in lower-case hex, most significant digit first. Example: 300 bytes
    // gives 12c. Pieces are never empty, so the size always has a digit.
    for (size_t n = piece.size(); n > 0; n /= 16) size.insert(size.begin(), kHex[n % 16]);
    out += size + "\r\n";
    out.append(piece);
    out += "\r\n";
  }
  // The zero-size chunk and the empty trailer end the body.
  out += "0\r\n\r\n";
  return out;
}

}  // namespace testsupport
