// The Windows program, vantrel.exe under Wine, collecting from a stand-in
// of both services: Start, Stop, Save and closing the window while
// collecting, driven with xdotool on a private X server.
//
// As in the Linux end-to-end test, the inner test runs in a private user,
// network and mount namespace with a hosts file that sends both hosts to
// 127.0.0.1, where the stand-in listens on port 80. Wine's sockets are
// opened by the wineserver, so a persistent wineserver is started inside
// the namespace first, in a Wine prefix of this test's own (a server of
// the same prefix running outside would reach the outer network).
//
// The .exe comes from the Windows build (VANTREL_WINDOWS_EXE, by default
// build-windows/vantrel.exe beside this build). Outside CI the test is
// skipped when it, Wine, the tools or namespaces are missing; under CI it
// must run.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/search_services.h"
#include "tests/support/x_display.h"
#include "text/gbk.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kInsideVariable = "VANTREL_WINE_E2E_INSIDE";
constexpr const char* kWineLoader = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver64";

using testsupport::ExeRun;
using testsupport::readFile;
using testsupport::shell;
using testsupport::underCi;
using testsupport::waitFor;
using testsupport::writeFile;

std::string gbk(const char* utf8) { return text::displayToGbk(utf8); }

fs::path windowsExe() {
  const char* chosen = std::getenv("VANTREL_WINDOWS_EXE");
  return chosen != nullptr ? fs::path(chosen) : fs::path(VANTREL_WINDOWS_EXE);
}

// The prefix lives beside the test binary, so that it is made once per
// build (the first start of Wine in it takes several seconds).
fs::path winePrefix() { return fs::read_symlink("/proc/self/exe").parent_path() / "wine-e2e"; }

std::string wineServer() {
  for (const char* candidate : {kWineServer, "/usr/lib/wine/wineserver"}) {
    if (fs::exists(candidate)) return candidate;
  }
  return testsupport::findOnPath("wineserver");
}

TEST(EndToEndWine, CollectsStopsAndSavesAgainstTheServicesInAPrivateNetwork) {
  std::string missing;
  if (!fs::exists(windowsExe())) missing += windowsExe().string() + " is not built (scripts/build-windows.sh); ";
  if (!fs::exists(kWineLoader) || wineServer().empty()) missing += "Wine is not installed; ";
  for (const char* tool : {"unshare", "ip", "xdotool", "Xvfb"}) {
    if (testsupport::findOnPath(tool).empty()) missing += std::string(tool) + " is not installed; ";
  }
  if (missing.empty() && shell("unshare -r -n -m true") != 0) {
    missing = "user, network and mount namespaces are not allowed here (unshare -r -n -m true)";
  }
  if (!missing.empty()) {
    if (underCi()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  // A server of this prefix left running outside would serve the inner
  // program with the outer network.
  shell("WINEPREFIX='" + winePrefix().string() + "' '" + wineServer() + "' -k 2>/dev/null");
  std::string output;
  const int status = shell(std::string(kInsideVariable) + "=1 unshare -r -n -m '" +
                               fs::read_symlink("/proc/self/exe").string() +
                               "' --gtest_also_run_disabled_tests"
                               " --gtest_filter=EndToEndWineInside.DISABLED_Scenario",
                           &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Runs only inside the namespaces the outer test makes.
class EndToEndWineInside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(kInsideVariable) == nullptr) GTEST_SKIP() << "runs inside EndToEndWine only";
    root = fs::temp_directory_path() / ("vantrel_wine_e2e_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "prog");
    fs::create_directories(root / "bin");
    fs::copy_file(windowsExe(), root / "prog" / "vantrel.exe");
    // The browser that Wine hands the home page to at shutdown.
    writeFile(root / "bin" / "xdg-open", "#!/bin/sh\nexit 0\n");
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    writeFile(root / "hosts", "127.0.0.1 localhost www.baidu.com suggestion.baidu.com\n");
    ASSERT_EQ(shell("ip link set lo up"), 0);
    ASSERT_EQ(mount((root / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr), 0)
        << "cannot bind-mount the hosts file";
  }
  void TearDown() override {
    if (wineStarted) shell(wineEnvironmentPrefix() + " '" + wineServer() + "' -k 2>/dev/null");
    if (!root.empty()) fs::remove_all(root);
  }

  std::string wineEnvironmentPrefix() const {
    return "WINEPREFIX='" + winePrefix().string() + "' WINEDEBUG=-all";
  }

  std::vector<std::string> environment() const {
    std::vector<std::string> env = testsupport::environmentWithout(
        {"DISPLAY=", "PATH=", "WINEPREFIX=", "WINEDEBUG=", "LANG=", "LC_ALL=", "WAYLAND_DISPLAY=",
         kInsideVariable});
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("DISPLAY=" + xvfb.display());
    env.push_back("WINEPREFIX=" + winePrefix().string());
    env.push_back("WINEDEBUG=-all");
    // Code page 936, as on a Chinese Windows.
    env.push_back("LANG=zh_CN.UTF-8");
    return env;
  }

  // Starts the wineserver inside this namespace and lets Wine finish
  // setting up its prefix before the program starts.
  bool startWine() {
    wineStarted = true;
    // The server works in the prefix folder; Wine fills it on first use.
    std::error_code ignored;
    fs::create_directories(winePrefix(), ignored);
    const std::string env = wineEnvironmentPrefix() + " DISPLAY=" + xvfb.display() +
                            " LANG=zh_CN.UTF-8 PATH='" + (root / "bin").string() + ":/usr/bin:/bin'";
    if (shell(env + " '" + wineServer() + "' -p >/dev/null 2>&1 </dev/null") != 0) return false;
    return shell(env + " " + kWineLoader + " cmd /c exit >/dev/null 2>&1 </dev/null") == 0;
  }

  int xdotool(const std::string& arguments, std::string* output = nullptr) {
    return shell("DISPLAY=" + xvfb.display() + " xdotool " + arguments, output);
  }
  // Clicks the client-area point (x, y) of the main window. Without a
  // window manager Wine's X window of a top-level window is its client
  // area.
  void click(int x, int y) {
    ASSERT_EQ(xdotool("mousemove --window " + windowId + " " + std::to_string(x) + " " +
                      std::to_string(y) + " click 1"),
              0);
  }
  void clickStart() { click(50, 26); }
  void clickStop() { click(132, 26); }
  void clickSave() { click(296, 26); }

  fs::path root;
  testsupport::XvfbServer xvfb;
  std::string windowId;
  bool wineStarted = false;
};

TEST_F(EndToEndWineInside, DISABLED_Scenario) {
  ASSERT_TRUE(xvfb.running()) << xvfb.problem();
  ASSERT_TRUE(startWine()) << "the wineserver did not start in " << winePrefix();
  const std::string jixie = gbk("机械");
  const std::vector<std::string> related = {gbk("机械设计"), gbk("机械加工")};
  const std::string suggested = gbk("机械键盘");
  testsupport::SearchServices services(80);
  ASSERT_TRUE(services.listening()) << "cannot listen on 127.0.0.1:80";
  services.setRelated(jixie, related);
  services.setSuggestions(jixie, {suggested});
  services.setRelatedReply(related[0], testsupport::ServiceReply{200, "", true, 0});  // holds pass 2

  const fs::path log = root / "exe.log";
  ExeRun run(kWineLoader, root / "prog", environment(), log, {(root / "prog" / "vantrel.exe").string()});
  ASSERT_TRUE(waitFor(30s, [&] {
    return xdotool("search --onlyvisible --name '^Vantrel$'", &windowId) == 0;
  })) << readFile(log);
  windowId = windowId.substr(0, windowId.find('\n'));
  // A new word.txt is made at start-up.
  EXPECT_TRUE(waitFor(10s, [&] { return fs::exists(root / "prog" / "word.txt"); }));

  // The first click may come before the window takes input: click again
  // until collection has begun (a click on the disabled Start does nothing).
  ASSERT_TRUE(waitFor(30s, [&] {
    if (services.requestCount() > 0) return true;
    clickStart();
    return waitFor(1s, [&] { return services.requestCount() > 0; });
  })) << readFile(log);
  ASSERT_TRUE(waitFor(20s, [&] { return services.requestCount() >= 5; })) << services.requestCount();
  clickStop();
  std::this_thread::sleep_for(500ms);
  const auto requests = services.requests();
  ASSERT_EQ(requests.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"www.baidu.com", "/s?wd=%BB%FA%D0%B5"},
      {"suggestion.baidu.com", "/su?wd=%E6%9C%BA%E6%A2%B0"},
      {"www.baidu.com", "/s?wd=%BB%FA%D0%B5"},
      {"suggestion.baidu.com", "/su?wd=%E6%9C%BA%E6%A2%B0"},
      {"www.baidu.com", "/s?wd=%BB%FA%D0%B5%C9%E8%BC%C6"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].host, expected[i].first);
    EXPECT_EQ(requests[i].target, expected[i].second);
  }

  clickSave();
  const std::string found = related[0] + "\r\n" + related[1] + "\r\n" + suggested + "\r\n";
  const std::string saved = jixie + "\r\n" + found + found;
  EXPECT_TRUE(waitFor(10s, [&] { return readFile(root / "prog" / "word.txt") == saved; }))
      << "word.txt: " << readFile(root / "prog" / "word.txt");
  // The result message box is an X window of its own; keys go to the
  // window under the pointer, so the pointer goes there first.
  std::string box;
  ASSERT_EQ(xdotool("search --sync --onlyvisible --name '信息'", &box), 0);
  box = box.substr(0, box.find('\n'));
  EXPECT_TRUE(waitFor(10s, [&] {
    xdotool("mousemove --window " + box + " 10 10 key Return");
    std::string left;
    return xdotool("search --onlyvisible --name '信息'", &left) != 0 || left.empty();
  })) << "the message box stayed open";

  // Closing the window while collecting neither waits nor crashes.
  clickStart();
  ASSERT_TRUE(waitFor(20s, [&] { return services.requestCount() >= 8; }));
  ASSERT_TRUE(testsupport::closeWindowNamed(xvfb.display(), "Vantrel"));
  ASSERT_TRUE(run.waitForExit(20s)) << "the program did not end; output:\n" << readFile(log);
  EXPECT_TRUE(WIFEXITED(run.status()));
  EXPECT_EQ(WEXITSTATUS(run.status()), 0);
  EXPECT_EQ(services.requestCount(), 8u);
}

}  // namespace
