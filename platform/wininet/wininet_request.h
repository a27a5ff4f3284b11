// One HTTP request of the WinInet internet backend, and the session and
// connection objects it hangs under.
//
// WinInet runs in asynchronous mode (INTERNET_FLAG_ASYNC): no WinInet call
// blocks, a send or read that cannot finish at once completes on a WinInet
// thread, and the calling thread waits for that completion on a condition
// of its own. That is what makes closing work from another thread: under
// Wine a blocking (synchronous) HttpSendRequestA stays blocked when its
// handle is closed, while a waiting thread here is simply woken. Every
// WinInet call on the request handle happens under one lock and only while
// the handle is open, so the handle is closed exactly once and never used
// after: WinInet hands the same handle value to the next object it opens.
//
// Buffers that a pending WinInet operation writes or reads (the body to
// send, the read buffer) belong to a shared completion object that lives
// until WinInet reports the handle closed, so an operation that is still
// pending after a close (a silent server) never touches freed memory.
//
// Redirects are followed here (INTERNET_FLAG_NO_AUTO_REDIRECT), at most
// kMaxRedirects hops, because WinInet under Wine follows a redirect loop
// forever. A request closed before its body was read to the end, while no
// operation of it is pending, is closed on a thread of its own, because
// under Wine InternetCloseHandle then reads and discards the rest first,
// which for an endless body never ends. That thread also holds the
// request's connection and session and lets go of them only after the
// request's close: WinInet closes a parent's children with it, and a
// request handle freed that way is soon another request's, which the late
// close would abort. With an operation pending the
// close returns at once anyway (the operation holds the handle) and is
// made on the spot: under Wine a connection closed in the background while
// an aborted read was pending was now and then handed to the next request
// with the old answer's bytes still in it.
// Internal to platform/wininet.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wininet/request_text.h"

namespace platform::wininet {

// Owns one WinInet handle; closes it when destroyed.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HINTERNET handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  HINTERNET get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HINTERNET handle_ = nullptr;
};

// A WinInet session in asynchronous mode with the completion callback set.
struct Session {
  OwnedHandle handle;
};

// The host, port and credentials of a connection, and its WinInet handle
// (none when host or port is not valid: such a request fails at send).
// Holds its session, so closing the session's number keeps it usable.
struct Connection {
  std::shared_ptr<const Session> session;
  OwnedHandle handle;
  std::string host;
  int32_t port = 80;
  std::string userName;
  std::string password;
};

// Opens a session; nullptr when WinInet gives no handle.
std::shared_ptr<Session> openSession(std::string_view agent, std::string_view proxyList);

// Opens a connection under session; nullptr when WinInet gives no handle
// for a valid host and port.
std::shared_ptr<Connection> openConnection(std::shared_ptr<const Session> session,
                                           std::string_view host, int32_t port,
                                           std::string_view userName, std::string_view password);

struct Completion;

class Request {
 public:
  // REQUIRES: connection is not null. Check opened() afterwards.
  Request(std::shared_ptr<const Connection> connection, std::string_view method,
          std::string_view path, uint32_t flags);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // False when WinInet gave no request handle for a valid target.
  bool opened() const { return opened_; }

  // See addRequestHeader, sendHttpRequest, readInternetData, queryRawHeaders.
  bool addHeader(std::string_view line);
  bool send(std::string_view headerText, std::string_view body);
  int32_t read(char* buffer, int32_t size);
  bool queryHeaders(char* buffer, int32_t size);

  // Any thread: closes the WinInet handle; the call under way returns
  // promptly and every later call fails.
  void abort();

 private:
  template <class Call>
  bool runAsync(Call call);
  bool openHop(const Target& target);
  bool sendHop(const std::string& headers);
  // Whether the latest hop answered with a redirect, and where it leads.
  bool redirectFrom(Target& target);
  void noteBodyLength();

  std::shared_ptr<const Connection> connection_;
  std::shared_ptr<Completion> completion_;
  std::string method_;
  Target target_;
  uint32_t flags_ = 0;
  bool opened_ = false;

  std::mutex callLock_;  // one call at a time
  std::vector<std::string> addedLines_;
  bool sent_ = false;
  bool failed_ = false;
  bool pended_ = false;  // the latest runAsync call completed later
  // Sent and not read to the end: WinInet would drain the rest on close.
  std::atomic<bool> bodyUnfinished_{false};
  int64_t bodyLeft_ = -1;  // by Content-Length; -1 when unknown
  std::atomic<bool> waiting_{false};  // a call waits for a pending operation

  std::mutex handleLock_;  // guards the three below; never held while waiting
  bool closed_ = false;
  OwnedHandle hopConnection_;  // a redirect's connection to another host
  OwnedHandle request_;
};

}  // namespace platform::wininet
