// The real programs collecting from a stand-in of both services: Start,
// Stop, Save (its message and word.txt) and closing the window while
// collecting, driven with xdotool on a private X server. One scenario runs
// against two executables: build/vantrel (Qt) and vantrel.exe under Wine;
// only how a step is carried out differs between them (ProgramUnderTest).
//
// The programs ask the real host names on port 80. The outer test runs the
// inner one in a private user, network and mount namespace (unshare -r -n
// -m), where the loopback device is brought up, a hosts file that maps
// both hosts to 127.0.0.1 is bind-mounted over /etc/hosts, and the
// stand-in listens on 127.0.0.1:80. Wine's sockets are opened by the
// wineserver, so for vantrel.exe a persistent wineserver is started inside
// the namespace first, in a Wine prefix of this test's own (a server of the
// same prefix running outside would reach the outer network).
//
// vantrel.exe comes from the Windows build (VANTREL_WINDOWS_EXE, by default
// build-windows/vantrel.exe beside this build). Outside CI a test is
// skipped when its program, Wine, the tools or namespaces are missing;
// under CI it must run.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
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

constexpr const char* kInsideVariable = "VANTREL_E2E_INSIDE";
constexpr const char* kWineLoader = "/usr/lib/wine/wine64";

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

std::string wineServer() {
  for (const char* candidate : {"/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"}) {
    if (fs::exists(candidate)) return candidate;
  }
  return testsupport::findOnPath("wineserver");
}

// The prefix lives beside the test binary, so that it is made once per
// build (the first start of Wine in it takes several seconds).
fs::path winePrefix() { return fs::read_symlink("/proc/self/exe").parent_path() / "wine-e2e"; }

// Everything a program run needs: its folder, the X server, a browser
// stand-in on PATH.
struct Stage {
  fs::path root;  // root/prog holds the program, root/bin the browser
  std::string display;
};

// In a UTF-8 locale, so that names in UTF-8 match.
int xdotool(const Stage& stage, const std::string& arguments, std::string* output = nullptr) {
  return shell("DISPLAY=" + stage.display + " LC_ALL=C.UTF-8 xdotool " + arguments, output);
}

// The first X window whose name matches pattern, or empty.
std::string findWindow(const Stage& stage, const std::string& pattern, bool onlyVisible) {
  std::string found;
  const std::string options = onlyVisible ? "--onlyvisible " : "";
  if (xdotool(stage, "search " + options + "--name '" + pattern + "'", &found) != 0) return {};
  return found.substr(0, found.find('\n'));
}

// One of the two executables: how each step of the scenario is carried
// out on it.
class ProgramUnderTest {
 public:
  virtual ~ProgramUnderTest() = default;
  // What is missing to run it here (empty when nothing).
  virtual std::string missing() const = 0;
  // Copies the program into stage.root / "prog" and gets ready to start it.
  virtual bool prepare(const Stage& stage) = 0;
  virtual std::unique_ptr<ExeRun> start(const Stage& stage, std::vector<std::string> env) = 0;
  // Whether its closed windows stay behind, unmapped (Wine keeps them).
  virtual bool closedWindowsLinger() const = 0;
  // The Save message's path of word.txt in the program's folder.
  virtual std::string shownWordFile(const Stage& stage) const = 0;
  // Whether the text of a message box can be read from outside; if so,
  // readMessage reads that of box (UTF-8, line breaks as "\n").
  virtual bool readsMessages() const = 0;
  virtual std::optional<std::string> readMessage(const Stage& stage, const std::string& box) = 0;
  // Answers the message box box with the Return key.
  virtual void pressReturn(const Stage& stage, const std::string& box) = 0;
  virtual void finish(const Stage&) {}
};

class LinuxProgram final : public ProgramUnderTest {
 public:
  std::string missing() const override { return {}; }
  bool prepare(const Stage& stage) override {
    fs::copy_file(VANTREL_EXE, stage.root / "prog" / "vantrel");
    return true;
  }
  std::unique_ptr<ExeRun> start(const Stage& stage, std::vector<std::string> env) override {
    env.push_back("QT_QPA_PLATFORM=xcb");
    // A UTF-8 locale: in the C locale Qt names its windows for X in a form
    // that Chinese window names do not survive.
    env.push_back("LANG=C.UTF-8");
    // In a ThreadSanitizer build the executable is instrumented too, and
    // Qt's own D-Bus and GLib threads, which synchronise in uninstrumented
    // code, draw reports at start-up. This test checks behaviour; the
    // collection code's threads are checked in process by the other tests.
    env.push_back("TSAN_OPTIONS=report_bugs=0");
    return std::make_unique<ExeRun>(stage.root / "prog" / "vantrel", stage.root / "prog", env,
                                    stage.root / "exe.log");
  }
  bool closedWindowsLinger() const override { return false; }
  std::string shownWordFile(const Stage& stage) const override {
    return (stage.root / "prog" / "word.txt").string();
  }
  // A Qt message box offers its text to nobody outside the program (its
  // Ctrl+C copy exists on Windows only); the Qt window's messages are
  // checked in process by the window suite (listcmd_qt_window_tests).
  bool readsMessages() const override { return false; }
  std::optional<std::string> readMessage(const Stage&, const std::string&) override { return std::nullopt; }
  void pressReturn(const Stage& stage, const std::string& box) override {
    xdotool(stage, "windowfocus " + box + " key Return");
  }
};

// Wine's own trace of every message box (WINEDEBUG trace+msgbox) goes to
// the program's log: L"..." with \r, \n, \\, \" and \XXXX escapes.
std::optional<std::string> lastTracedMessage(const std::string& log) {
  const std::string mark = "MSGBOX_OnInit L\"";
  const size_t at = log.rfind(mark);
  if (at == std::string::npos) return std::nullopt;
  std::u32string text;
  for (size_t i = at + mark.size(); i < log.size() && log[i] != '"'; ++i) {
    if (log[i] != '\\' || i + 1 >= log.size()) {
      text += static_cast<unsigned char>(log[i]);
      continue;
    }
    const char c = log[++i];
    if (c == 'n') {
      text += U'\n';
    } else if (c == 'r') {
      continue;  // line breaks as "\n"
    } else if (std::isxdigit(static_cast<unsigned char>(c)) && i + 3 < log.size()) {
      text += static_cast<char32_t>(std::stoul(log.substr(i, 4), nullptr, 16));
      i += 3;
    } else {
      text += static_cast<unsigned char>(c);
    }
  }
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

class WineProgram final : public ProgramUnderTest {
 public:
  std::string missing() const override {
    std::string missing;
    if (!fs::exists(windowsExe())) missing += windowsExe().string() + " is not built (scripts/build-windows.sh); ";
    if (!fs::exists(kWineLoader) || wineServer().empty()) missing += "Wine is not installed; ";
    return missing;
  }
  // Starts the wineserver inside this namespace and lets Wine finish
  // setting up its prefix before the program starts.
  bool prepare(const Stage& stage) override {
    fs::copy_file(windowsExe(), stage.root / "prog" / "vantrel.exe");
    started_ = true;
    std::error_code ignored;
    fs::create_directories(winePrefix(), ignored);  // the server works in it
    const std::string env = "WINEPREFIX='" + winePrefix().string() + "' WINEDEBUG=-all DISPLAY=" +
                            stage.display + " LANG=zh_CN.UTF-8 PATH='" + (stage.root / "bin").string() +
                            ":/usr/bin:/bin'";
    if (shell(env + " '" + wineServer() + "' -p >/dev/null 2>&1 </dev/null") != 0) return false;
    return shell(env + " " + kWineLoader + " cmd /c exit >/dev/null 2>&1 </dev/null") == 0;
  }
  std::unique_ptr<ExeRun> start(const Stage& stage, std::vector<std::string> env) override {
    env.push_back("WINEPREFIX=" + winePrefix().string());
    env.push_back("WINEDEBUG=-all,trace+msgbox");
    env.push_back("LANG=zh_CN.UTF-8");  // code page 936, as on a Chinese Windows
    return std::make_unique<ExeRun>(kWineLoader, stage.root / "prog", env, stage.root / "exe.log",
                                    std::vector<std::string>{(stage.root / "prog" / "vantrel.exe").string()});
  }
  bool closedWindowsLinger() const override { return true; }
  std::string shownWordFile(const Stage& stage) const override {
    std::string path = "Z:" + (stage.root / "prog").string() + "\\word.txt";
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  bool readsMessages() const override { return true; }
  std::optional<std::string> readMessage(const Stage& stage, const std::string&) override {
    std::optional<std::string> text;
    waitFor(5s, [&] { return (text = lastTracedMessage(readFile(stage.root / "exe.log"))).has_value(); });
    return text;
  }
  // Keys go to the window under the pointer: the pointer goes there first.
  void pressReturn(const Stage& stage, const std::string& box) override {
    xdotool(stage, "mousemove --window " + box + " 10 10 key Return");
  }
  void finish(const Stage&) override {
    if (started_) shell("WINEPREFIX='" + winePrefix().string() + "' '" + wineServer() + "' -k 2>/dev/null");
  }

 private:
  bool started_ = false;
};

// Runs the inner test of program in the private namespaces.
void runInside(const ProgramUnderTest& program, const char* innerTest) {
  std::string missing = program.missing();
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
  // A server of the test's Wine prefix left running outside would serve
  // the inner program with the outer network.
  if (!wineServer().empty()) {
    shell("WINEPREFIX='" + winePrefix().string() + "' '" + wineServer() + "' -k 2>/dev/null");
  }
  std::string output;
  const int status = shell(std::string(kInsideVariable) + "=1 unshare -r -n -m '" +
                               fs::read_symlink("/proc/self/exe").string() +
                               "' --gtest_also_run_disabled_tests --gtest_filter=" + innerTest,
                           &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(EndToEnd, LinuxProgramCollectsStopsAndSavesInAPrivateNetwork) {
  runInside(LinuxProgram(), "EndToEndInside.DISABLED_LinuxProgram");
}

TEST(EndToEnd, WindowsProgramUnderWineCollectsStopsAndSavesInAPrivateNetwork) {
  runInside(WineProgram(), "EndToEndInside.DISABLED_WindowsProgramUnderWine");
}

// Runs only inside the namespaces the outer tests make.
class EndToEndInside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(kInsideVariable) == nullptr) GTEST_SKIP() << "runs inside EndToEnd only";
    stage.root = fs::temp_directory_path() / ("vantrel_e2e_" + std::to_string(getpid()));
    fs::remove_all(stage.root);
    fs::create_directories(stage.root / "prog");
    fs::create_directories(stage.root / "bin");
    // The browser the program hands the home page to at shutdown.
    writeFile(stage.root / "bin" / "xdg-open", "#!/bin/sh\nexit 0\n");
    fs::permissions(stage.root / "bin" / "xdg-open", fs::perms::owner_all);
    writeFile(stage.root / "hosts", "127.0.0.1 localhost www.baidu.com suggestion.baidu.com\n");
    ASSERT_EQ(shell("ip link set lo up"), 0);
    ASSERT_EQ(mount((stage.root / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr), 0)
        << "cannot bind-mount the hosts file";
    ASSERT_TRUE(xvfb.running()) << xvfb.problem();
    stage.display = xvfb.display();
  }
  void TearDown() override {
    if (program) program->finish(stage);
    if (!stage.root.empty()) fs::remove_all(stage.root);
  }

  std::vector<std::string> environment() const {
    std::vector<std::string> env = testsupport::environmentWithout(
        {"DISPLAY=", "PATH=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "TSAN_OPTIONS=", "WINEPREFIX=",
         "WINEDEBUG=", "LANG=", "LC_ALL=", kInsideVariable});
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + (stage.root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("DISPLAY=" + stage.display);
    return env;
  }

  // Clicks the client-area point (x, y) of the main window. Without a
  // window manager the X window of the main window is its client area.
  void click(int x, int y) {
    ASSERT_EQ(xdotool(stage, "mousemove --window " + windowId + " " + std::to_string(x) + " " +
                                 std::to_string(y) + " click 1"),
              0);
  }
  void clickStart() { click(50, 26); }
  void clickStop() { click(132, 26); }
  void clickSave() { click(296, 26); }

  void scenario();

  testsupport::XvfbServer xvfb;
  Stage stage;
  std::unique_ptr<ProgramUnderTest> program;
  std::string windowId;
};

void EndToEndInside::scenario() {
  ASSERT_TRUE(program->prepare(stage)) << "the program could not be made ready";
  const std::string jixie = gbk("机械");
  const std::vector<std::string> related = {gbk("机械设计"), gbk("机械加工")};
  const std::string suggested = gbk("机械键盘");
  testsupport::SearchServices services(80);
  ASSERT_TRUE(services.listening()) << "cannot listen on 127.0.0.1:80";
  services.setRelated(jixie, related);
  services.setSuggestions(jixie, {suggested});
  services.setRelatedReply(related[0], testsupport::ServiceReply{200, "", true, 0});  // holds pass 2

  const fs::path log = stage.root / "exe.log";
  const fs::path word = stage.root / "prog" / "word.txt";
  std::unique_ptr<ExeRun> run = program->start(stage, environment());
  ASSERT_TRUE(waitFor(30s, [&] { return !(windowId = findWindow(stage, "^Vantrel$", true)).empty(); }))
      << readFile(log);
  EXPECT_TRUE(waitFor(10s, [&] { return fs::exists(word); })) << "word.txt is made at start-up";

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
  EXPECT_TRUE(waitFor(10s, [&] { return readFile(word) == saved; })) << "word.txt: " << readFile(word);
  // The result message box is an X window of its own.
  std::string box;
  ASSERT_TRUE(waitFor(10s, [&] { return !(box = findWindow(stage, "信息", program->closedWindowsLinger())).empty(); }));
  if (program->readsMessages()) {
    EXPECT_EQ(program->readMessage(stage, box), "保存结果：真\n" + program->shownWordFile(stage));
  }
  // Return again only when the box outlived a generous wait (a key that
  // came before the box could take it): once the box is gone, Enter goes
  // to the focused Save button and would save again.
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    program->pressReturn(stage, box);
    closed = waitFor(6s, [&] { return findWindow(stage, "信息", program->closedWindowsLinger()).empty(); });
  }
  EXPECT_TRUE(closed) << "the message box stayed open";

  // Closing the window while collecting neither waits nor crashes.
  clickStart();
  ASSERT_TRUE(waitFor(20s, [&] { return services.requestCount() >= 8; }));
  ASSERT_TRUE(testsupport::closeWindowNamed(stage.display, "Vantrel"));
  ASSERT_TRUE(run->waitForExit(20s)) << "the program did not end; output:\n" << readFile(log);
  EXPECT_TRUE(WIFEXITED(run->status()));
  EXPECT_EQ(WEXITSTATUS(run->status()), 0);
  EXPECT_EQ(services.requestCount(), 8u);
}

TEST_F(EndToEndInside, DISABLED_LinuxProgram) {
  program = std::make_unique<LinuxProgram>();
  scenario();
}

TEST_F(EndToEndInside, DISABLED_WindowsProgramUnderWine) {
  program = std::make_unique<WineProgram>();
  scenario();
}

}  // namespace
