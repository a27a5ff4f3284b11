// Speed and memory of the native KeywordList under a visible window, a
// whole list imported through the window's path beside a bare WM_SETTEXT
// of the same text into a plain EDIT, and the window's event-loop latency
// while a worker appends keywords as fast as it can. A self-timed program (no benchmark library for MinGW):
//   list_box_bench_win32.exe [lines for the latency run, default 100000
//                             [imports]]   ("imports": only the imports)
// Prints each figure beside its target. With VT_BENCH_TRACE set, every
// message that held the window over 20 ms during the latency run is
// printed too (message number, window, duration).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_thread.h"
#include "platform/win32/ui_thread_win32.h"
#include "platform/win32/window_ids_win32.h"
#include "platform/win32/window_text_win32.h"
#include "platform/win32/window_win32.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Box;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lines like the collected ones: a GBK word and a number, CR LF.
std::string makeList(int lines) {
  std::string list;
  list.reserve(static_cast<size_t>(lines) * 14);
  for (int i = 0; i < lines; ++i) {
    list += "\xBB\xFA\xD0\xB5\xB9\xD8\xBC\xFC";  // 机械关键
    list += std::to_string(i);
    list += "\r\n";
  }
  return list;
}

void handleAllWaiting() {
  while (platform::processPendingEvents()) {
  }
}

double peakMegabytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return static_cast<double>(std::max(counters.PeakWorkingSetSize, counters.PrivateUsage)) / (1024.0 * 1024.0);
}

void setAndRead(platform::win32::MainWindow& window, int lines, const char* setTarget,
                const char* readTarget) {
  const std::string list = makeList(lines);
  auto start = Clock::now();
  window.replaceBoxText(Box::KeywordList, list);
  handleAllWaiting();  // the repaint belongs to the set
  const double set = secondsSince(start);
  start = Clock::now();
  const std::string back = window.boxText(Box::KeywordList);
  const double read = secondsSince(start);
  start = Clock::now();
  window.appendToBox(Box::KeywordList, "\xBB\xFA\xD0\xB5\r\n");
  (void)window.boxText(Box::KeywordList).size();  // forces the insertion
  handleAllWaiting();
  const double append = secondsSince(start);
  std::printf("%8d lines (%5.1f MB GBK): set %.3f s (%s), read %.3f s (%s), %s; one append %.0f ms\n",
              lines, static_cast<double>(list.size()) / 1e6, set, setTarget, read, readTarget,
              back == list ? "read back exact" : "READ BACK DIFFERS", append * 1000);
}

// Handles messages until none has come for quietMs: the time of the last
// one handled, from start, is when the window was done and idle.
double untilIdle(Clock::time_point start, DWORD quietMs = 300) {
  double last = secondsSince(start);
  for (;;) {
    if (platform::processPendingEvents()) {
      handleAllWaiting();
      last = secondsSince(start);
      continue;
    }
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, quietMs, QS_ALLINPUT) == WAIT_TIMEOUT) return last;
  }
}

// A bare EDIT as the list box is made (same style, size and font), shown
// in a window of its own, given the whole text with one WM_SETTEXT.
double bareSetText(const std::wstring& wide, HFONT font) {
  HWND frame = CreateWindowExW(0, L"STATIC", L"bare", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                               520, 340, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_LEFT | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                              10, 10, 488, 281, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  untilIdle(Clock::now());
  const auto start = Clock::now();
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  const double took = untilIdle(start);
  DestroyWindow(frame);
  untilIdle(Clock::now());
  return took;
}

// Import as the command does it: the box emptied, the file's whole text
// appended; timed until the window has handled its last message.
void importBesideBare(platform::win32::MainWindow& window, int lines) {
  const std::string list = makeList(lines);
  HWND edit = GetDlgItem(window.handle(), platform::win32::kEdit2);
  auto* font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  const std::wstring wide = platform::win32::gbkToWide(list);
  const double bareBefore = bareSetText(wide, font);

  window.replaceBoxText(Box::KeywordList, "\xBB\xFA\xD0\xB5\r\n");
  untilIdle(Clock::now());
  const auto start = Clock::now();
  window.replaceBoxText(Box::KeywordList, "");
  window.appendToBox(Box::KeywordList, list);
  const double complete = secondsSince(start);
  const double idle = untilIdle(start);
  const bool exact = window.boxText(Box::KeywordList) == list;
  window.replaceBoxText(Box::KeywordList, "");
  untilIdle(Clock::now());
  // Before and after, to even out what the order of the runs does.
  const double bare = (bareBefore + bareSetText(wide, font)) / 2;
  std::printf("import %8d lines (%5.1f MiB GBK): in the box after %.2f s, done and idle after %.2f s; "
              "bare WM_SETTEXT into an EDIT %.2f s; ratio %.2f; %s\n",
              lines, static_cast<double>(list.size()) / (1024.0 * 1024.0), complete, idle, bare,
              idle / bare, exact ? "read back exact" : "READ BACK DIFFERS");
}

// Event-loop latency: a prober thread posts a time-stamped message every
// 5 ms; the UI thread notes how long each waited. Meanwhile a worker
// appends keywords through runOnUiThread as fast as the UI thread takes
// them, as the collection thread does.
constexpr UINT kProbe = WM_APP + 7;
std::vector<double> gLatenciesMs;

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) {
    const auto posted = Clock::time_point(Clock::duration(static_cast<Clock::rep>(lParam)));
    gLatenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void latencyRun(platform::win32::MainWindow& window, int lines, double seconds) {
  window.replaceBoxText(Box::KeywordList, makeList(lines));
  handleAllWaiting();
  WNDCLASSW probeClass{};
  probeClass.lpfnWndProc = probeProc;
  probeClass.lpszClassName = L"VantrelProbe";
  RegisterClassW(&probeClass);
  HWND probe = CreateWindowExW(0, L"VantrelProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

  std::atomic<bool> stop{false};
  std::atomic<long> appended{0};
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    long i = 0;
    while (!stop) {
      const std::string keyword = "\xD0\xC2\xB4\xCA" + std::to_string(i++) + "\r\n";  // 新词n
      if (!platform::runOnUiThread([&] { window.appendToBox(Box::KeywordList, keyword); })) break;
      ++appended;
    }
    workerDone = true;
  });
  std::thread prober([&] {
    while (!stop) {
      PostMessageW(probe, kProbe, 0, static_cast<LPARAM>(Clock::now().time_since_epoch().count()));
      Sleep(5);
    }
  });

  const auto start = Clock::now();
  MSG message;
  while (secondsSince(start) < seconds && GetMessageW(&message, nullptr, 0, 0) > 0) {
    const auto before = Clock::now();
    TranslateMessage(&message);
    DispatchMessageW(&message);
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    if (std::getenv("VT_BENCH_TRACE") != nullptr && took > 20)
      std::printf("  slow message 0x%04x to %p: %.1f ms\n", message.message, static_cast<void*>(message.hwnd), took);
  }
  stop = true;
  prober.join();
  // The worker may be waiting on a call: keep handling until it is out.
  while (!workerDone) {
    platform::processPendingEvents();
    Sleep(1);
  }
  worker.join();

  std::vector<double> sorted = gLatenciesMs;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))]; };
  const size_t finalLength = window.boxText(Box::KeywordList).size();
  std::printf("latency at %d lines, %.0f s of appends: %ld keywords (%.0f/s), list %.1f MB; "
              "event-loop latency p50 %.1f ms, p99 %.1f ms (target < 100 ms), max %.1f ms over %zu probes\n",
              lines, seconds, appended.load(), appended.load() / seconds,
              static_cast<double>(finalLength) / 1e6, at(0.5), at(0.99), at(1.0), sorted.size());
  DestroyWindow(probe);
}

}  // namespace

int main(int argc, char** argv) {
  const int latencyLines = argc > 1 ? std::atoi(argv[1]) : 100000;
  platform::initUiThread();
  platform::win32::MainWindow window({}, {"information", "credit"});
  handleAllWaiting();

  const bool importsOnly = argc > 2 && std::string(argv[2]) == "imports";
  if (!importsOnly) {
    setAndRead(window, 100000, "target < 2 s", "target < 0.2 s");
    latencyRun(window, latencyLines, 5.0);
    setAndRead(window, 1000000, "reported", "reported");
    std::printf("peak process memory %.0f MB (target < 200 MB)\n", peakMegabytes());
  }
  importBesideBare(window, 100000);
  importBesideBare(window, 1000000);
  window.replaceBoxText(Box::KeywordList, "");
  return 0;
}
