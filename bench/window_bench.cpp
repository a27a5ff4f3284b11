// The list box at the scale of a long collection run: a million short
// Chinese lines (about 12 MB of GBK). Offscreen platform, window shown.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "platform/qt/keyword_box.h"
#include "platform/qt/ui_thread_qt.h"
#include "platform/ui_thread.h"
#include "platform/window.h"
#include "tests/support/qt_app.h"

namespace {

constexpr int kMillionLines = 1000000;

// Short GBK lines like collected keywords: four characters, two digits, CR LF.
std::string keywordLines(int count) {
  static const char* const kWords[] = {"\xBB\xFA\xD0\xB5", "\xC5\xE4\xBC\xFE", "\xC9\xE8\xB1\xB8",
                                       "\xBC\xD3\xB9\xA4", "\xD6\xC6\xD4\xEC"};
  std::string lines;
  lines.reserve(static_cast<size_t>(count) * 12);
  for (int i = 0; i < count; ++i) {
    lines += kWords[i % 5];
    lines += kWords[(i / 5) % 5];
    lines += static_cast<char>('0' + i % 10);
    lines += static_cast<char>('0' + (i / 10) % 10);
    lines += "\r\n";
  }
  return lines;
}

// The same shape, but no two lines alike, as in a real list: four
// characters of the first level of GB2312 numbered by the line, two
// digits, CR LF. Repeated lines would let the box reuse measurements.
std::string distinctKeywordLines(int count) {
  constexpr int kRow = 94;  // characters per GB2312 row, 0xA1..0xFE
  std::string lines;
  lines.reserve(static_cast<size_t>(count) * 12);
  for (int i = 0; i < count; ++i) {
    int n = i;
    for (int k = 0; k < 4; ++k) {
      const int ch = n % (kRow * 8);  // rows 0xB0..0xB7
      n /= kRow * 8;
      lines += static_cast<char>(0xB0 + ch / kRow);
      lines += static_cast<char>(0xA1 + ch % kRow);
    }
    lines += static_cast<char>('0' + i % 10);
    lines += static_cast<char>('0' + (i / 10) % 10);
    lines += "\r\n";
  }
  return lines;
}

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// A keyword box of the window's size, shown inside a window as in the
// program. (A box that is a window of its own stops repainting once its
// repaints were held back: the figures would leave painting out.)
class ShownBox {
 public:
  ShownBox() {
    window_.resize(684, 385);
    box_ = new platform::KeywordBox(&window_);
    box_->setGeometry(10, 47, 488, 281);
    window_.show();
    QCoreApplication::processEvents();
  }
  platform::KeywordBox* operator->() const { return box_; }

 private:
  bool appReady_ = (testsupport::ensureQtApp(), true);  // before the first widget
  QWidget window_;
  platform::KeywordBox* box_;  // owned by window_
};

void BM_SetWholeText(benchmark::State& state) {
  const ShownBox box;
  const std::string lines = keywordLines(kMillionLines);
  for (auto _ : state) {
    box->setGbkText(lines);
    QCoreApplication::processEvents();  // includes the repaint
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SetWholeText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Handles events until the dispatcher twice in a row, 10 ms apart, finds
// nothing to do: the box's background work (laying lines out for
// wrapping runs on a zero-time idle timer) is then finished.
void pumpUntilIdle() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (int quiet = 0; quiet < 2;) {
    if (dispatcher->processEvents(QEventLoop::AllEvents)) {
      quiet = 0;
    } else {
      ++quiet;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Sets 1,000,000 lines and handles events until the box has no work left,
// as after a de-duplication. range(0) = 1 puts one line long enough to
// wrap in the middle: then every line is laid out once. range(1) = 1
// empties the box and appends the lines instead, as an import does.
void BM_SetUntilIdle(benchmark::State& state) {
  const ShownBox box;
  std::string lines = distinctKeywordLines(kMillionLines);
  if (state.range(0) != 0) {
    std::string longLine(600, 'x');
    longLine += "\r\n";
    lines.insert(lines.size() / 2 - (lines.size() / 2) % 12, longLine);
  }
  for (auto _ : state) {
    if (state.range(1) != 0) {
      box->setGbkText("");
      box->appendGbk(lines);
    } else {
      box->setGbkText(lines);
    }
    pumpUntilIdle();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_SetUntilIdle)
    ->ArgNames({"long_line", "by_append"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ReadWholeText(benchmark::State& state) {
  const ShownBox box;
  const std::string lines = keywordLines(kMillionLines);
  box->setGbkText(lines);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const text::Text read = box->gbkText();
    if (read.size() != lines.size()) state.SkipWithError("read back a different length");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ReadWholeText)->Unit(benchmark::kMillisecond)->Iterations(5);

// One append with scroll and repaint, at the end of a box of range(0)
// lines. range(1) = 1: as if a screen reader listened (the box keeps its
// UTF-16 line index and makes the events; Qt drops them, as no platform
// bridge is active offscreen).
void BM_AppendWithScroll(benchmark::State& state) {
  const ShownBox box;
  box->setGbkText(keywordLines(static_cast<int>(state.range(0))));
  QCoreApplication::processEvents();
  if (state.range(1) != 0) QAccessible::setActive(true);
  const std::string line = "\xBB\xFA\xD0\xB5\xC5\xE4\xBC\xFE\r\n";
  for (auto _ : state) {
    box->appendGbk(line);
    QCoreApplication::processEvents();
  }
  QAccessible::setActive(false);
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_AppendWithScroll)
    ->ArgNames({"lines", "screen_reader"})
    ->Args({10, 0})
    ->Args({kMillionLines, 0})
    ->Args({10, 1})
    ->Args({kMillionLines, 1})
    ->Unit(benchmark::kMicrosecond);

// 100,000 appends from a worker, each carried out by the UI thread.
void BM_AppendsFromWorker(benchmark::State& state) {
  testsupport::ensureQtApp();
  auto window = std::make_unique<app::MainWindow>(platform::WindowHandlers{});
  window->show();
  QCoreApplication::processEvents();
  constexpr int kAppends = 100000;
  for (auto _ : state) {
    // A real event loop, as in the program: it sleeps while no call waits.
    QEventLoop loop;
    std::thread worker([&] {
      for (int i = 0; i < kAppends; ++i) platform::appendToBox(platform::Box::KeywordList, "\xBB\xFA\xD0\xB5\r\n");
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
  window.reset();
  platform::initUiThread();
}
BENCHMARK(BM_AppendsFromWorker)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
