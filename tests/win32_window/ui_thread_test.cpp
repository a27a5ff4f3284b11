// Calls onto the UI thread through window messages, and the handling of
// waiting messages that leaves the quit message for the message loop.
#include <atomic>
#include <thread>
#include <vector>

#include "window_fixture.h"

namespace vt_test {
namespace {

// SetUp makes the test thread the UI thread. TearDown first closes UI calls, so any call messages
// still queued run nothing, and then drains the queue so nothing, WM_QUIT included, reaches the
// next test.
class UiThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::initUiThread(); }
  void TearDown() override {
    platform::closeUiCalls();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(UiThreadTest, AWorkerCallRunsOnTheUiThreadAndWaits) {
  const DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> done{false};
  DWORD ranOn = 0;
  // Plain variables written by the worker are safe to read after join(), which orders the writes
  // before the reads.
  bool ran = false;
  // Starts true, so the check fails if the worker never stores its answer.
  bool workerSawUiThread = true;
  std::thread worker([&] {
    workerSawUiThread = platform::onUiThread();
    ran = platform::runOnUiThread([&] { ranOn = GetCurrentThreadId(); });
    done = true;
  });
  // The worker stays blocked in runOnUiThread until this pump handles its posted call on the test
  // thread.
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, uiThread);
  EXPECT_FALSE(workerSawUiThread);
  EXPECT_TRUE(platform::onUiThread());
}

TEST_F(UiThreadTest, OnTheUiThreadACallRunsAtOnce) {
  int calls = 0;
  // No pumping happens here: on the UI thread the call runs synchronously before runOnUiThread
  // returns.
  EXPECT_TRUE(platform::runOnUiThread([&] { ++calls; }));
  EXPECT_EQ(calls, 1);
}

TEST_F(UiThreadTest, ClosingReleasesWaitingCallersAndRefusesLaterOnes) {
  std::atomic<int> finished{0};
  std::atomic<int> ranCount{0};
  // -1 marks a result that was never written, distinct from a false (0) return.
  std::vector<int> results(3, -1);
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i) {
    workers.emplace_back([&, i] {
      results[i] = platform::runOnUiThread([&] { ++ranCount; });
      ++finished;
    });
  }
  // Give the calls time to be posted; the UI thread handles none of them.
  Sleep(200);
  // The test thread sleeps instead of pumping, so all three calls are still waiting. Closing must
  // return each of them false.
  platform::closeUiCalls();
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(finished.load(), 3);
  EXPECT_EQ(results, std::vector<int>(3, 0));
  // Their messages are still queued: handling them runs nothing.
  platform::processPendingEvents();
  EXPECT_EQ(ranCount.load(), 0);

  bool later = true;
  // A call made after closing is refused at once, and the thread joins without any pumping.
  std::thread([&] { later = platform::runOnUiThread([&] { ++ranCount; }); }).join();
  EXPECT_FALSE(later);
  EXPECT_EQ(ranCount.load(), 0);
}

TEST_F(UiThreadTest, AThrowingCallStillReleasesItsCaller) {
  std::atomic<bool> done{false};
  bool ran = false;
  std::thread worker([&] {
    // The call throws on the UI thread, yet runOnUiThread still returns true; a throw counts as
    // having run and does not leave the worker blocked.
    ran = platform::runOnUiThread([] { throw 1; });
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(ran);
}

TEST_F(UiThreadTest, PendingEventsStopAtTheQuitMessageAndLeaveIt) {
  HWND receiver = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(receiver, nullptr);
  EXPECT_FALSE(platform::processPendingEvents()) << "nothing waiting";

  PostMessageW(receiver, WM_NULL, 0, 0);
  PostMessageW(receiver, WM_NULL, 0, 0);
  // WM_QUIT is retrieved only after the two posts. processPendingEvents handles those, returns
  // true, and leaves the quit message for the message loop.
  PostQuitMessage(7);
  EXPECT_TRUE(platform::processPendingEvents());
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the two posts were handled";

  // A quit message alone: nothing handled, and it stays.
  PostQuitMessage(3);
  // With only the quit message waiting, nothing is handled, so the result is false, and the
  // message is still there.
  EXPECT_FALSE(platform::processPendingEvents());
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  DestroyWindow(receiver);
}

TEST_F(UiThreadTest, PendingEventsOffTheUiThreadLeaveThatThreadsQueueAlone) {
  bool handledEmpty = true;
  std::thread([&] { handledEmpty = platform::processPendingEvents(); }).join();
  EXPECT_FALSE(handledEmpty) << "a thread without windows";

  // A worker with a window and messages of its own: none of them runs and
  // all of them stay queued.
  bool handled = true;
  int delivered = 0;
  bool stillQueued = false;
  std::thread([&] {
    HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(own, nullptr);
    // A captureless lambda converts to WNDPROC. It counts WM_APP into the int whose address is
    // stored in GWLP_USERDATA. That pointer is set before the window procedure is swapped, so no
    // WM_APP can arrive before it.
    const WNDPROC counting = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
      if (message == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      return DefWindowProcW(window, message, w, l);
    };
    SetWindowLongPtrW(own, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&delivered));
    SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting));
    PostMessageW(own, WM_APP, 0, 0);
    // A thread message with no window, to show that window-less posts are left alone too.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0);
    handled = platform::processPendingEvents();
    MSG message;
    // Both the window's WM_APP and the thread's WM_APP+1 must still be in the queue.
    stillQueued = PeekMessageW(&message, own, WM_APP, WM_APP, PM_REMOVE) &&
                  PeekMessageW(&message, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE);
    DestroyWindow(own);
  }).join();
  EXPECT_FALSE(handled);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(stillQueued);
}

}  // namespace
}  // namespace vt_test
