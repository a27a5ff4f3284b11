// Start and Stop on the in-memory window against a loopback stand-in of
// both services. Each scenario holds collection at a known
// point by giving one keyword a silent answer, so that the requests seen
// and the list's text can be checked exactly.
#include "collect/collection_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "collect/service_addresses.h"
#include "platform/memory/memory_ui_thread.h"
#include "platform/memory/memory_window.h"
#include "tests/support/search_services.h"

namespace collect {
namespace {

using platform::Box;
using platform::WindowState;
using testsupport::ServiceReply;

// Serves the collection thread's calls onto the UI thread (this thread)
// until done() or ms have passed.
bool pumpUntil(int ms, const std::function<bool()>& done) {
  return platform::memory::pumpUntil(std::chrono::milliseconds(ms), done);
}
void pumpFor(int ms) { platform::memory::pumpFor(std::chrono::milliseconds(ms)); }

const std::string kJixie = "\xBB\xFA\xD0\xB5";  // 机械

ServiceReply silent() { return ServiceReply{200, "", true, 0}; }

class CollectionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::memory::initUiThread();
    ASSERT_TRUE(services.listening());
    setServiceAddressesForTesting({services.relatedSearchPrefix(), services.suggestionPrefix()});
    window = std::make_unique<platform::memory::MemoryWindow>();
  }
  void TearDown() override {
    if (window) stopCollection();
    window.reset();
    setServiceAddressesForTesting(defaultServiceAddresses());
  }

  // The handlers of 按钮1 and 按钮2, run on the UI thread as a click does.
  void start() { startCollection(); }
  void stop() { stopCollection(); }
  bool idle() { return window->state() == WindowState::Idle; }
  text::Text list() { return window->boxText(Box::KeywordList); }

  // Pumps the UI thread until the stand-in has seen count requests.
  bool waitForRequests(size_t count, int ms = 5000) {
    return pumpUntil(ms, [&] { return services.requestCount() >= count; });
  }
  std::vector<std::string> targets() {
    std::vector<std::string> result;
    for (const auto& request : services.requests()) result.push_back(request.target);
    return result;
  }
  // Stops, checks the window went Idle at once, and that the stopped
  // pass's thread ends by itself without appending or asking anything.
  void stopAndCheckQuiet() {
    std::weak_ptr<CollectionRun> run = liveCollectionRun();
    const text::Text before = list();
    const size_t requestsBefore = services.requestCount();
    stop();
    EXPECT_TRUE(idle());
    EXPECT_EQ(liveCollectionRun(), nullptr);
    EXPECT_TRUE(pumpUntil(3000, [&] { return run.expired(); }))
        << "the stopped collection thread did not end";
    pumpFor(100);
    EXPECT_EQ(list(), before);
    EXPECT_EQ(services.requestCount(), requestsBefore);
  }

  testsupport::SearchServices services;
  std::unique_ptr<platform::memory::MemoryWindow> window;
};

TEST_F(CollectionRunTest, PassesAskBothSourcesPerLineAndExpandAppendedLinesNextPass) {
  window->replaceBoxText(Box::KeywordList, kJixie + "\r\nab\r\n");
  services.setRelated(kJixie, {"r1", "r2"});
  services.setSuggestions(kJixie, {"s1"});
  services.setRelated("ab", {"r3"});
  services.setSuggestions("ab", {"s2", "s2"});
  services.setRelatedReply("r1", silent());  // holds the second pass at its third line
  start();
  EXPECT_FALSE(idle());
  EXPECT_EQ(window->states, std::vector<WindowState>{WindowState::Collecting});
  ASSERT_TRUE(waitForRequests(9));
  pumpFor(100);
  const std::vector<std::string> onePass = {"/s?wd=%BB%FA%D0%B5", "/su?wd=%E6%9C%BA%E6%A2%B0",
                                            "/s?wd=%61%62", "/su?wd=%61%62"};
  std::vector<std::string> expected = onePass;
  expected.insert(expected.end(), onePass.begin(), onePass.end());
  expected.push_back("/s?wd=%72%31");
  EXPECT_EQ(targets(), expected);
  const text::Text appended = "r1\r\nr2\r\ns1\r\nr3\r\ns2\r\ns2\r\n";
  EXPECT_EQ(list(), kJixie + "\r\nab\r\n" + appended + appended);
  EXPECT_EQ(liveCollectionRun()->currentKeyword, "r1");
  stopAndCheckQuiet();
}

TEST_F(CollectionRunTest, EmptyKeywordIsAppendedAndExpandedWithAnEmptyWdNextPass) {
  window->replaceBoxText(Box::KeywordList, "e\r\n");
  window->replaceBoxText(Box::MustNotContain, "q");
  services.setSuggestions("e", {"", "z"});
  services.setRelatedReply("", silent());
  start();
  ASSERT_TRUE(waitForRequests(5));
  pumpFor(100);
  EXPECT_EQ(targets(), (std::vector<std::string>{"/s?wd=%65", "/su?wd=%65", "/s?wd=%65",
                                                 "/su?wd=%65", "/s?wd="}));
  EXPECT_EQ(list(), "e\r\n\r\nz\r\n\r\nz\r\n");
  stopAndCheckQuiet();
}

TEST_F(CollectionRunTest, FilterChangesDuringAPassTakeEffectWithTheNext) {
  window->replaceBoxText(Box::KeywordList, "k\r\n");
  window->replaceBoxText(Box::MustContain, "x");
  ServiceReply slow{200, testsupport::relatedSearchPage({"kx", "ky"}), false, 200};
  services.setRelatedReply("k", slow);
  services.setRelatedReply("kx", silent());
  start();
  ASSERT_TRUE(waitForRequests(1));
  window->replaceBoxText(Box::MustContain, "y");  // while the first answer is on its way
  ASSERT_TRUE(waitForRequests(5));  // k, k, then k and kx in the second pass
  pumpFor(100);
  EXPECT_EQ(targets().back(), "/s?wd=%6B%78");
  EXPECT_EQ(list(), "k\r\nkx\r\nky\r\n");
  stopAndCheckQuiet();
}

TEST_F(CollectionRunTest, StopDuringARequestEndsAtOnceAndStartBeginsAgainAtTheFirstLine) {
  window->replaceBoxText(Box::KeywordList, "a\r\nb\r\n");
  services.setSuggestions("a", {"from a"});
  // An answer that would add a keyword if anyone still read it.
  services.setRelatedReply("b", ServiceReply{200, testsupport::relatedSearchPage({"late"}), false, 300});
  start();
  ASSERT_TRUE(waitForRequests(3));
  stopAndCheckQuiet();
  pumpFor(400);  // past the answer's delay
  EXPECT_EQ(list(), "a\r\nb\r\nfrom a\r\n");

  start();
  ASSERT_TRUE(waitForRequests(6));
  const std::vector<std::string> seen = targets();
  EXPECT_EQ(seen[3], "/s?wd=%61");
  EXPECT_EQ(seen[4], "/su?wd=%61");
  EXPECT_EQ(seen[5], "/s?wd=%62");
  stopAndCheckQuiet();
}

TEST_F(CollectionRunTest, AnEmptyListPassesWithoutPauseUntilStopAndStopAlwaysLands) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    start();
    std::shared_ptr<CollectionRun> first = liveCollectionRun();
    ASSERT_NE(first, nullptr);
    // Passes over an empty list follow each other: the live pass changes.
    ASSERT_TRUE(pumpUntil(3000, [&] { return liveCollectionRun() != first; }));
    first.reset();
    pumpFor(round % 5);
    stopAndCheckQuiet();
    EXPECT_EQ(liveCollectionRun(), nullptr);
  }
  EXPECT_EQ(list(), "");
  EXPECT_EQ(services.requestCount(), 0u);
}

TEST_F(CollectionRunTest, ClosingTheWindowWhileCollectingNeitherWaitsNorCrashes) {
  window->replaceBoxText(Box::KeywordList, "a\r\n");
  services.setRelatedReply("a", silent());
  start();
  ASSERT_TRUE(waitForRequests(1));
  std::weak_ptr<CollectionRun> run = liveCollectionRun();
  // What the window's shutdown hook does, then the window goes.
  stopCollectionAtShutdown();
  window.reset();
  EXPECT_EQ(liveCollectionRun(), nullptr);
  EXPECT_TRUE(pumpUntil(3000, [&] { return run.expired(); }));
  EXPECT_EQ(services.requestCount(), 1u);
}

TEST_F(CollectionRunTest, AppendsGoToTheEndWhileTheUserEditsTheList) {
  window->replaceBoxText(Box::KeywordList, "a\r\n");
  ServiceReply slow{200, testsupport::relatedSearchPage({"n"}), false, 150};
  services.setRelatedReply("a", slow);
  services.setRelatedReply("n", silent());
  start();
  ASSERT_TRUE(waitForRequests(1));
  window->replaceBoxText(Box::KeywordList, "typed\r\na\r\n");  // the user's edit meanwhile
  ASSERT_TRUE(waitForRequests(4));  // a, a; then the next pass reads the edited text
  pumpFor(100);
  EXPECT_EQ(targets()[2], "/s?wd=%74%79%70%65%64");
  stopAndCheckQuiet();
  EXPECT_EQ(list().substr(0, 12), "typed\r\na\r\nn\r");
}

}  // namespace
}  // namespace collect
