/*
 * Binds the list commands to window handlers and runs the suite's fixture. SetUp fails under CI
 * and skips elsewhere when the backend cannot run; otherwise it builds one window per test. press
 * runs a command through that window and checks that every queued answer was used, that no box
 * went unanswered, and that each message box and file dialog looks as the program shows them. path
 * turns a name into a native UTF-8 path inside the per-test scratch folder.
 */
#include "tests/window_suite/window_under_test.h"

#include <filesystem>

#include "listcmd/list_commands.h"
#include "listcmd/word_file.h"

namespace windowsuite {
namespace {

const std::string kQuestion = "是否清空现有内容？";

}  // namespace

platform::WindowHandlers listCommandHandlers() {
  platform::WindowHandlers handlers;
  handlers.deduplicateList = listcmd::deduplicateList;
  handlers.saveList = listcmd::saveList;
  handlers.importList = listcmd::importList;
  handlers.exportList = listcmd::exportList;
  handlers.created = listcmd::holdWordFile;
  return handlers;
}

void ListCommandsTest::SetUp() {
  const std::string missing = backendMissing();
  if (!missing.empty()) {
    // Under CI a missing backend counts as a failure, not a skip, so a runner without a display
    // cannot pass quietly.
    if (testsupport::underCi()) FAIL() << kBackend.name << ": " << missing;
    GTEST_SKIP() << kBackend.name << ": " << missing;
  }
  ASSERT_FALSE(scratch_.path().empty());
  window_ = makeWindowUnderTest();
}

void ListCommandsTest::TearDown() { window_.reset(); }

std::vector<std::string> ListCommandsTest::press(Command command) {
  window_->press(command);
  EXPECT_TRUE(window_->allAnswered()) << kBackend.name << ": an answer was left over";
  EXPECT_EQ(window_->unexpected, 0) << kBackend.name << ": a box or dialog had no answer";
  for (const ShownMessage& message : window_->messages) {
    SCOPED_TRACE(message.text);
    // Only the clear-contents question has a Cancel button; every other message must show OK
    // alone.
    EXPECT_EQ(message.cancelButton, message.text == kQuestion);
    // The in-memory window leaves look unset, so the look checks run only on real windows.
    if (!message.look) continue;
    EXPECT_EQ(message.look->title, "信息：");
    EXPECT_TRUE(message.look->informationIcon);
    EXPECT_TRUE(message.look->ownerless);
    EXPECT_TRUE(message.look->blocksTheWindow);
  }
  for (const ShownDialog& dialog : window_->dialogs) {
    // An unset blocksTheWindow passes; only a backend that reports a non-blocking dialog fails.
    EXPECT_NE(dialog.blocksTheWindow, std::optional<bool>(false));
  }
  return window_->messageTexts();
}

std::string ListCommandsTest::path(const std::string& name) const {
  std::filesystem::path full = scratch_.path() / name;
  // make_preferred gives native separators (backslashes on Windows). The char8_t bytes of u8string
  // are then copied into a plain std::string.
  const std::u8string utf8 = full.make_preferred().u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace windowsuite
