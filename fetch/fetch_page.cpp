// fetchPage: the call itself. The worker threads and their hand-off spins
// are in worker_pool.h, the cancel token in fetch_cancel.h.
#include "fetch/fetch_page.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "fetch/exchange_file.h"
#include "fetch/exchange_records.h"
#include "fetch/fetch_cancel.h"
#include "fetch/fetch_worker.h"
#include "fetch/worker_pool.h"
#include "platform/internet.h"
#include "platform/ui_thread.h"

namespace fetch {
namespace {

using Clock = std::chrono::steady_clock;

enum class WaitEnd { WorkerDone, TimedOut, Cancelled };

// How often a pumping wait on the UI thread looks for window events.
constexpr std::chrono::milliseconds kEventSlice{10};

WaitEnd endOf(const CallState& call) {
  if (call.cancelled) return WaitEnd::Cancelled;
  return call.workerDone ? WaitEnd::WorkerDone : WaitEnd::TimedOut;
}

WaitEnd waitPlain(CallState& call, std::chrono::milliseconds limit) {
  spinUntil(kCallerSpin, [&] { return call.workerDone.load(); });
  std::unique_lock<std::mutex> guard(call.lock);
  call.changed.wait_until(guard, Clock::now() + limit,
                          [&] { return call.workerDone || call.cancelled; });
  return endOf(call);
}

// Waits in short slices, handling the window events between them; each
// batch of events gives the wait the full limit again.
WaitEnd waitPumping(CallState& call, std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(call.lock);
      const auto until = std::min(deadline, Clock::now() + kEventSlice);
      if (call.changed.wait_until(guard, until, [&] { return call.workerDone || call.cancelled; })) {
        return endOf(call);
      }
    }
    if (platform::processPendingEvents()) {
      deadline = Clock::now() + limit;
    } else if (Clock::now() >= deadline) {
      std::lock_guard<std::mutex> guard(call.lock);
      return endOf(call);
    }
  }
}

// Starts the worker on a thread of its own; false when no thread could be
// made.
bool startWorker(int32_t number, const std::shared_ptr<CallState>& call) {
  return runOnWorkerThread([number, call] {
    fetchWorker(number);
    {
      std::lock_guard<std::mutex> guard(call->lock);
      call->workerDone = true;
    }
    // Outside the lock: the woken caller must not find it still held.
    call->changed.notify_all();
  });
}

std::chrono::milliseconds limitOf(int32_t timeLimit) {
  const int64_t seconds = timeLimit > 0 ? timeLimit : kDefaultTimeLimitSeconds;
  return std::chrono::milliseconds(seconds * 1000);
}

}  // namespace

text::ByteSequence fetchPage(std::string_view url, const FetchOptions& options) {
  const int32_t number = openExchangeFile();
  if (number == 0) return {};
  FetchRequestRecord request;
  request.url = text::Text(url);
  request.verb = options.verb;
  request.postData = options.postData;
  request.cookies = options.cookies;
  request.collectCookies = options.returnedCookies != nullptr;
  request.proxy = options.proxy;
  request.headers = options.headers;
  request.userName = options.userName;
  request.password = options.password;
  request.keepRawHeaders = options.returnedHeaders != nullptr;
  request.storeCookies = options.storeCookies;
  const text::ByteSequence requestBytes = encodeRequestRecord(request);
  replaceContent(number, requestBytes.view());

  auto call = std::make_shared<CallState>();
  WaitEnd end = WaitEnd::TimedOut;
  {
    const CancelRegistration registration(options.cancel, call);
    const bool cancelledAlready = call->cancelled;
    if (!cancelledAlready && startWorker(number, call)) {
      const auto limit = limitOf(options.timeLimit);
      const bool pump = options.pumpEvents && platform::onUiThread();
      end = pump ? waitPumping(*call, limit) : waitPlain(*call, limit);
    }
  }

  // Read and close in one step: a worker still running finds the file gone
  // from now on and closes whatever it opens itself.
  const text::ByteSequence content = takeContentAndClose(number);
  if (content == requestBytes) return {};  // the worker never held its handles
  const FetchResultRecord result = decodeResultRecord(content.view());
  for (const int32_t handle : {result.requestHandle, result.connectionHandle, result.sessionHandle}) {
    if (handle != 0) platform::closeInternetHandle(handle);
  }
  if (!result.succeeded || end != WaitEnd::WorkerDone) return {};
  if (options.returnedHeaders != nullptr) *options.returnedHeaders = result.rawHeaders;
  if (options.returnedCookies != nullptr) *options.returnedCookies = result.receivedCookies;
  return result.body;
}

text::ByteSequence fetchPage(std::string_view url, std::string_view verb, std::string_view postData,
                             std::string_view cookies, text::Text* returnedCookies,
                             std::string_view proxy, int32_t timeLimit, bool pumpEvents,
                             std::string_view headers, std::string_view userName,
                             std::string_view password, text::Text* returnedHeaders,
                             bool storeCookies) {
  FetchOptions options;
  options.verb = text::Text(verb);
  options.postData = text::Text(postData);
  options.cookies = text::Text(cookies);
  options.returnedCookies = returnedCookies;
  options.proxy = text::Text(proxy);
  options.timeLimit = timeLimit;
  options.pumpEvents = pumpEvents;
  options.headers = text::Text(headers);
  options.userName = text::Text(userName);
  options.password = text::Text(password);
  options.returnedHeaders = returnedHeaders;
  options.storeCookies = storeCookies;
  return fetchPage(url, options);
}

}  // namespace fetch
