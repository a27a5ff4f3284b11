// The four list commands on the in-memory window: the list they read and
// write, the files, the messages they show and the dialog settings they
// ask for. What the Qt window makes of the messages and the dialog is
// tested in tests/app.
#include "listcmd/list_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listcmd/list_messages.h"
#include "listcmd/word_file.h"
#include "platform/files.h"
#include "platform/memory/memory_ui_thread.h"
#include "platform/memory/memory_window.h"
#include "tests/support/common.h"
#ifndef _WIN32
#include "tests/support/process.h"
#endif
#include "text/gbk.h"

namespace listcmd {
namespace {

using platform::Box;
using platform::FileDialogKind;
using platform::MessageButtons;
using testsupport::readFile;
using testsupport::writeFile;

const std::string kWarning =
    "如果关键词较多，去重过程比较慢，界面可能出现假死情况，请勿操作其他事情，等待完成！";
const std::string kQuestion = "是否清空现有内容？";

class ListCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::memory::initUiThread();
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path().string();
    window_ = std::make_unique<platform::memory::MemoryWindow>();
    holdWordFile();  // what the window's created event does
  }

  void TearDown() override {
    releaseWordFile();
    window_.reset();
  }

  // Runs a command with the given answers and returns the messages it
  // showed (as UTF-8); every answer must have been used, none missing.
  std::vector<std::string> run(void (*command)(), std::vector<bool> messageAnswers,
                               std::vector<std::optional<std::string>> dialogAnswers = {}) {
    window_->messages.clear();
    window_->dialogs.clear();
    window_->messageAnswers.assign(messageAnswers.begin(), messageAnswers.end());
    window_->dialogAnswers.assign(dialogAnswers.begin(), dialogAnswers.end());
    command();
    EXPECT_EQ(window_->unexpected, 0);
    EXPECT_TRUE(window_->messageAnswers.empty());
    EXPECT_TRUE(window_->dialogAnswers.empty());
    window_->unexpected = 0;
    std::vector<std::string> shown;
    for (const auto& message : window_->messages) {
      shown.push_back(text::gbkToDisplay(message.text));
      EXPECT_EQ(message.buttons, shown.back() == kQuestion ? MessageButtons::OkCancel
                                                           : MessageButtons::Ok);
    }
    return shown;
  }

  std::string list() { return window_->boxText(Box::KeywordList); }
  void setList(const std::string& gbk) { window_->replaceBoxText(Box::KeywordList, gbk); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string saved(bool written, const std::string& where) {
    return std::string("保存结果：") + (written ? "真" : "假") + "\r\n" + where;
  }

  testsupport::TempDir scratch_{"vt_listcmd_"};
  std::string dir_;
  std::unique_ptr<platform::memory::MemoryWindow> window_;
};

TEST_F(ListCommandsTest, DeduplicateWarnsThenReportsTheCount) {
  struct Row {
    const char* label;
    std::string list;
    std::string result;
    const char* report;
  };
  const std::vector<Row> rows = {
      {"a b a A", "a\r\nb\r\na\r\nA", "a\r\nb\r\nA\r\n", "去重完毕,共获取到：3个关键词"},
      {"empty list", "", "", "去重完毕,共获取到：0个关键词"},
      {"GBK lines, empty lines", "\xBB\xFA\xD0\xB5\r\n\r\n\xBB\xFA\xD0\xB5\r\n\r\n",
       "\xBB\xFA\xD0\xB5\r\n\r\n", "去重完毕,共获取到：2个关键词"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList(row.list);
    EXPECT_EQ(run(deduplicateList, {true, true}),
              (std::vector<std::string>{kWarning, row.report}));
    EXPECT_EQ(list(), row.result);
  }
}

// word.txt from start-up to after the first Save: held open until then, so
// an export onto it fails and an import of it appends nothing; Save lets
// go of it, and from then on both work. A failing save keeps the file.
TEST_F(ListCommandsTest, WordTxtIsHeldUntilTheFirstSave) {
  const std::string word = wordFilePath();
  ASSERT_TRUE(wordFileHeld());
  writeFile(word, "old\r\n");  // through a handle of another "process"

  setList("x\r\n");
  EXPECT_EQ(run(exportList, {true}, {word}), (std::vector<std::string>{saved(false, word)}));
  EXPECT_EQ(readFile(word), "old\r\n");
  run(importList, {false}, {word});
  EXPECT_EQ(list(), "x\r\n") << "nothing appended from a held file";

  setList("");
  // Save names word.txt with the system's separator (a backslash on Windows).
  const std::string shown = platform::programDirectory() + platform::pathSeparator() + "word.txt";
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    EXPECT_EQ(run(saveList, {true}), (std::vector<std::string>{saved(true, shown)}));
    EXPECT_EQ(readFile(word), "");
    EXPECT_FALSE(wordFileHeld());
  }

  setList("\xBB\xFA\xD0\xB5\r\nb");
  EXPECT_EQ(run(exportList, {true}, {word}), (std::vector<std::string>{saved(true, word)}));
  EXPECT_EQ(readFile(word), "\xBB\xFA\xD0\xB5\r\nb");
  run(importList, {false}, {word});
  EXPECT_EQ(list(), "\xBB\xFA\xD0\xB5\r\nb\xBB\xFA\xD0\xB5\r\nb");

#ifndef _WIN32  // Windows has no per-process file-size limit to stand in for a full disk.
  // A save that fails part-way (the file-size limit stands in for a full
  // disk) reports "假" and leaves the last saved content whole.
  setList(std::string(200000, 'k'));
  {
    const testsupport::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(run(saveList, {true}), (std::vector<std::string>{saved(false, shown)}));
  }
  EXPECT_EQ(readFile(word), "\xBB\xFA\xD0\xB5\r\nb");
#endif
}

TEST_F(ListCommandsTest, ImportAppendsTheFileAsItStands) {
  struct Row {
    const char* label;
    std::string list;
    std::string file;
    bool clear;  // the answer to the question, when it is asked
    std::string result;
  };
  const std::vector<Row> rows = {
      {"Cancel joins the last line", "a\r\nb", "c\r\nd\r\n", false, "a\r\nbc\r\nd\r\n"},
      {"OK clears first", "a\r\n", "c\r\n", true, "c\r\n"},
      {"bare LF kept", "", "a\nb\nc", false, "a\nb\nc"},
      {"up to the first NUL byte", "", std::string("a\r\nb\0c\r\n", 8), false, "a\r\nb"},
      {"UTF-16 text stops at once", "", std::string("\xFF\xFE" "a\0b\0", 6), false, "\xFF\xFE" "a"},
      {"empty file", "z", "", false, "z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList(row.list);
    writeFile(path("in.txt"), row.file);
    std::vector<bool> answers;
    if (!row.list.empty()) answers.push_back(row.clear);
    const std::vector<std::string> shown = run(importList, answers, {path("in.txt")});
    EXPECT_EQ(shown, row.list.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{kQuestion})
        << "asked only for a non-empty list";
    EXPECT_EQ(list(), row.result);
  }
}

TEST_F(ListCommandsTest, ImportCancelledOrOfAMissingFileAppendsNothing) {
  struct Row {
    const char* label;
    bool clear;
    std::optional<std::string> chosen;
    std::string result;
  };
  const std::vector<Row> rows = {
      {"OK, then cancel the dialog: list stays empty", true, std::nullopt, ""},
      {"Cancel, then cancel the dialog", false, std::nullopt, "a\r\n"},
      {"a file that is not there", false, path("missing.txt"), "a\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList("a\r\n");
    EXPECT_EQ(run(importList, {row.clear}, {row.chosen}), std::vector<std::string>{kQuestion});
    EXPECT_EQ(list(), row.result);
  }
}

TEST_F(ListCommandsTest, ExportWritesTheListBytesExactly) {
  const std::string gbk = "\xBB\xFA\xD0\xB5\r\n\xA1\xA1 x\r\n\r\nlast";
  setList(gbk);
  EXPECT_EQ(run(exportList, {true}, {path("out.txt")}),
            (std::vector<std::string>{saved(true, path("out.txt"))}));
  EXPECT_EQ(readFile(path("out.txt")), gbk) << "GBK, CR LF, no byte-order mark, nothing added";
  EXPECT_EQ(list(), gbk);

  EXPECT_TRUE(run(exportList, {}, {std::nullopt}).empty()) << "a cancelled export is silent";
  EXPECT_TRUE(run(exportList, {true}, {path("no/such/folder.txt")}) ==
              std::vector<std::string>{saved(false, path("no/such/folder.txt"))});
}

// Both commands that show the dialog open it in the program's directory
// with the list file filter; the export sets the default extension, which
// the window keeps for opening too.
TEST_F(ListCommandsTest, DialogsAskForTheirKindFolderAndFilter) {
  setList("k\r\n");
  run(exportList, {}, {std::nullopt});
  run(importList, {false}, {std::nullopt});
  ASSERT_EQ(window_->dialogs.size(), 1u);
  const auto& open = window_->dialogs[0];
  EXPECT_EQ(open.kind, FileDialogKind::Open);
  EXPECT_EQ(open.folder, platform::programDirectory());
  EXPECT_EQ(open.filter, kListFileFilter);
  EXPECT_EQ(open.defaultExtension, "txt");

  window_->dialogAnswers.push_back(std::nullopt);
  exportList();
  ASSERT_EQ(window_->dialogs.size(), 2u);
  const auto& save = window_->dialogs[1];
  EXPECT_EQ(save.kind, FileDialogKind::Save);
  EXPECT_EQ(save.folder, platform::programDirectory());
  EXPECT_EQ(save.filter, kListFileFilter);
  EXPECT_EQ(save.defaultExtension, kDefaultExtension);
}

}  // namespace
}  // namespace listcmd
