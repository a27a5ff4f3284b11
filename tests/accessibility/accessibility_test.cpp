// The main window as a screen reader hears it: the window shown on a
// private X server, its accessibility tree read over a private AT-SPI bus
// by another process (read_tree.py, through pyatspi as Orca reads it).
//
// The test process starts Xvfb and a D-Bus session bus (which starts the
// accessibility bus on demand), points Qt at both, then makes the
// QApplication on the xcb platform with accessibility switched on.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QWindow>
#include <Qsci/qsciscintillabase.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/window_texts.h"
#include "platform/qt/keyword_box.h"
#include "platform/qt/ui_thread_qt.h"
#include "platform/ui_thread.h"
#include "tests/support/common.h"
#include "tests/support/process.h"
#include "tests/support/qt_app.h"
#include "tests/support/x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One object of the tree as read over the bus.
struct Node {
  int depth = 0;
  std::string role;
  std::string name;
  bool hasText = false;
  std::string text;
  int caret = -1;
};

std::string unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::vector<Node> parseTree(const std::string& dump) {
  std::vector<Node> nodes;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 6) continue;
    Node node;
    node.depth = std::stoi(fields[0]);
    node.role = fields[1];
    node.name = unescape(fields[2]);
    node.hasText = fields[3] == "1";
    node.text = unescape(fields[4]);
    if (node.hasText) node.caret = std::stoi(fields[5]);
    nodes.push_back(node);
  }
  return nodes;
}

// A Python that has pyatspi: the system's first (a python3 earlier on PATH
// may be a separate installation without Debian's modules).
std::string pythonWithPyatspi() {
  for (const std::string& python : {std::string("/usr/bin/python3"), testsupport::findOnPath("python3")}) {
    if (python.empty() || access(python.c_str(), X_OK) != 0) continue;
    if (testsupport::shell("'" + python + "' -c 'import pyatspi' 2>/dev/null") == 0) return python;
  }
  return {};
}

bool inCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

class AccessibilityBus : public ::testing::Test {
 protected:
  // Starts the X server and the session bus and makes the QApplication on
  // them, once for the test binary; leaves a reason in missing_ instead
  // when something is not installed.
  static void SetUpTestSuite() {
    missing_ = findMissing();
    if (!missing_.empty()) return;
    xvfb_ = std::make_unique<testsupport::XvfbServer>();
    if (!xvfb_->running()) {
      missing_ = xvfb_->problem();
      return;
    }
    std::string output;
    if (testsupport::shell("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null",
                           &output) != 0) {
      missing_ = "dbus-daemon did not start a session bus";
      return;
    }
    std::istringstream printed(output);
    std::string address;
    printed >> address >> busPid_;
    if (address.empty() || busPid_ <= 0) {
      missing_ = "dbus-daemon printed no address: " + output;
      return;
    }
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt serves the accessibility bus without waiting for a screen reader
    // to announce itself.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    testsupport::ensureQtApp();
  }

  static void TearDownTestSuite() {
    if (busPid_ > 0) kill(busPid_, SIGTERM);  // the accessibility bus follows it
    busPid_ = -1;
  }

  static std::string findMissing() {
    if (!testsupport::x11Available()) return "libX11 cannot be loaded";
    if (testsupport::findOnPath("dbus-daemon").empty()) return "dbus-daemon is not installed";
    if (!fs::exists("/usr/share/dbus-1/services/org.a11y.Bus.service")) {
      return "at-spi2-core (the accessibility bus) is not installed";
    }
    python_ = pythonWithPyatspi();
    if (python_.empty()) return "no python3 with pyatspi (python3-pyatspi)";
    return {};
  }

  void SetUp() override {
    if (!missing_.empty()) {
      const std::string reason = missing_ + "; scripts/setup.sh --test installs what is needed";
      if (inCi()) FAIL() << reason;
      GTEST_SKIP() << reason;
    }
    window = std::make_unique<app::MainWindow>(platform::WindowHandlers{});
    window->show();
    ASSERT_TRUE(testsupport::pumpEventsUntil(10000, [&] {
      return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
    })) << "the window was not shown on " << xvfb_->display();
    dir = fs::temp_directory_path() / ("vantrel_a11y_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }

  void TearDown() override {
    window.reset();
    platform::initUiThread();  // the window closed the calls; reopen them
    if (!dir.empty()) fs::remove_all(dir);
  }

  // The window's tree as another process reads it over the bus; this
  // thread answers the reader's questions meanwhile.
  std::vector<Node> readTree() {
    const fs::path out = dir / "tree.txt", log = dir / "reader.log";
    fs::remove(out);
    testsupport::ExeRun reader(python_, dir, testsupport::environmentWithout({}), log,
                               {VANTREL_READ_TREE, std::to_string(getpid()), out.string(), "Vantrel"});
    const bool ended = testsupport::pumpEventsUntil(40000, [&] { return reader.waitForExit(0ms); });
    EXPECT_TRUE(ended) << "the reader did not finish; its output:\n" << testsupport::readFile(log);
    EXPECT_TRUE(ended && WIFEXITED(reader.status()) && WEXITSTATUS(reader.status()) == 0)
        << "the reader failed; its output:\n" << testsupport::readFile(log);
    return parseTree(testsupport::readFile(out));
  }

  // The object named name with the role role, if the tree has one.
  static std::optional<Node> find(const std::vector<Node>& tree, const std::string& role,
                                  const std::string& name) {
    for (const Node& node : tree) {
      if (node.role == role && node.name == name) return node;
    }
    return std::nullopt;
  }

  static inline std::string missing_;
  static inline std::string python_;
  static inline std::unique_ptr<testsupport::XvfbServer> xvfb_;
  static inline pid_t busPid_ = -1;

  std::unique_ptr<app::MainWindow> window;
  fs::path dir;
};

TEST_F(AccessibilityBus, EveryControlIsReadByItsName) {
  const std::vector<Node> tree = readTree();
  ASSERT_FALSE(tree.empty());
  // The controls a screen reader stops at, in the order it walks them:
  // each button by its caption, each box by its label or its own name.
  std::vector<std::pair<std::string, std::string>> controls;
  for (const Node& node : tree) {
    if (node.role == "push button" || node.role == "text" || node.role == "label") {
      controls.emplace_back(node.role, node.name);
    }
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"push button", "开始采集"},
      {"push button", "停止采集"},
      {"push button", "去重复"},
      {"push button", "保存"},
      {"push button", "导入"},
      {"push button", "导出"},
      {"text", app::kKeywordListName},
      {"label", app::kMustContainCaption},
      {"text", app::kMustContainCaption},
      {"label", app::kMustNotContainCaption},
      {"text", app::kMustNotContainCaption},
      {"text", app::kInformationName},
      {"label", app::kCreditText},
  };
  EXPECT_EQ(controls, expected);
  const auto list = find(tree, "text", app::kKeywordListName);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->text, "机械\r\n");
}

TEST_F(AccessibilityBus, AppendedTextAndTheCaretAreHeard) {
  // The caret and a selection at the start, as a user may have left them.
  auto* box = window->findChild<platform::KeywordBox*>(QString::fromUtf8("编辑框2"));
  ASSERT_NE(box, nullptr);
  box->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0ul, 2l);
  platform::appendToBox(platform::Box::KeywordList, "\xB2\xC9\xBC\xAF" "abc\r\n");  // 采集abc
  platform::replaceBoxText(platform::Box::MustNotContain, "\xBB\xFA");            // 机

  const std::vector<Node> tree = readTree();
  const auto list = find(tree, "text", app::kKeywordListName);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->text, "机械\r\n采集abc\r\n");
  EXPECT_EQ(list->caret, 11);  // after the appended line, in characters
  const auto mustNotContain = find(tree, "text", app::kMustNotContainCaption);
  ASSERT_TRUE(mustNotContain.has_value());
  EXPECT_EQ(mustNotContain->text, "机");
  const auto mustContain = find(tree, "text", app::kMustContainCaption);
  ASSERT_TRUE(mustContain.has_value());
  EXPECT_EQ(mustContain->text, "");
}

}  // namespace
