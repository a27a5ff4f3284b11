// Sequential requests through the WinInet internet backend, and whole
// fetchPage calls over it, against a bare WinInet loop doing the same work,
// in one process, on the loopback test server. Each request is what a
// fetch does: a session, a connection and a request opened, the fixed
// header lines sent, the body read in 2048-byte reads, the three handles
// closed. Prints requests per second for each and the ratios to the bare
// loop (target: fetchPage at least 0.7 of it).
//
// A self-timed program rather than Google Benchmark, which is not built
// for Windows here. Usage: wininet_bench [requests per round] [rounds]
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fetch/fetch_page.h"
#include "platform/internet.h"
#include "tests/support/http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kHeaders[] =
    "Accept: */*\r\nReferer: http://127.0.0.1/s?wd=x\r\nAccept-Language: zh-cn\r\n";

size_t backendRequest(uint16_t port) {
  const platform::InternetHandle session = platform::openInternetSession(kAgent, "");
  const platform::InternetHandle connection = platform::connectInternet(session, "127.0.0.1", port, "", "");
  const platform::InternetHandle request =
      platform::openHttpRequest(connection, "", "/s?wd=x", "HTTP/1.1", platform::kRequestReload);
  platform::sendHttpRequest(request, kHeaders, "");
  size_t total = 0;
  char buffer[2048];
  while (const int32_t n = platform::readInternetData(request, buffer, sizeof buffer)) total += n;
  for (const platform::InternetHandle handle : {request, connection, session}) {
    platform::closeInternetHandle(handle);
  }
  return total;
}

size_t bareRequest(uint16_t port) {
  HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection =
      InternetConnectA(session, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, nullptr, "/s?wd=x", "HTTP/1.1", nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  HttpSendRequestA(request, kHeaders, sizeof kHeaders - 1, nullptr, 0);
  size_t total = 0;
  char buffer[2048];
  DWORD n = 0;
  while (InternetReadFile(request, buffer, sizeof buffer, &n) && n > 0) total += n;
  for (HINTERNET handle : {request, connection, session}) InternetCloseHandle(handle);
  return total;
}

size_t fetchRequest(uint16_t port) {
  return fetch::fetchPage("http://127.0.0.1:" + std::to_string(port) + "/s?wd=x").bytes.size();
}

template <class Request>
double requestsPerSecond(int count, uint16_t port, size_t bodySize, Request request) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (request(port) != bodySize) {
      std::fprintf(stderr, "short body\n");
      std::exit(1);
    }
  }
  return count / std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string body(20 * 1024, 'k');  // about the size of a result page's block
  testsupport::HttpServer server(
      [&](const testsupport::HttpRequest&, testsupport::HttpExchange& out) {
        out.write(testsupport::httpResponse(200, body));
      });
  if (!server.listening()) return 1;
  backendRequest(server.port());  // warm both paths up
  bareRequest(server.port());
  fetchRequest(server.port());
  std::vector<double> backend, bare, fetches;
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(requestsPerSecond(count, server.port(), body.size(), bareRequest));
    backend.push_back(requestsPerSecond(count, server.port(), body.size(), backendRequest));
    fetches.push_back(requestsPerSecond(count, server.port(), body.size(), fetchRequest));
  }
  const double ratio = median(fetches) / median(bare);
  std::printf("bare WinInet loop:  %8.0f requests/s (median of %d rounds of %d)\n", median(bare), rounds, count);
  std::printf("internet backend:   %8.0f requests/s (%.2f of the bare loop)\n", median(backend),
              median(backend) / median(bare));
  std::printf("fetchPage:          %8.0f requests/s (%.2f of the bare loop; target >= 0.70)\n",
              median(fetches), ratio);
  std::printf("server connections: %d for %zu requests\n", server.connectionCount(), server.requests().size());
  return ratio >= 0.7 ? 0 : 2;
}
