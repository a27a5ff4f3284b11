// The four list commands as the user meets them on a window: the list they
// read and write, the files, the messages they show, the file dialog's
// settings and the cancel paths. Written once against the window under
// test; runs on the in-memory window, the Qt window and the native
// Windows window (tests/window_suite/window_under_test.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "listcmd/word_file.h"
#include "platform/files.h"
#include "tests/support/common.h"
#include "tests/window_suite/window_under_test.h"
#ifndef _WIN32
#include "tests/support/process.h"
#endif

namespace windowsuite {
namespace {

using testsupport::readFile;
using testsupport::writeFile;
using Texts = std::vector<std::string>;

const std::string kWarning =
    "如果关键词较多，去重过程比较慢，界面可能出现假死情况，请勿操作其他事情，等待完成！";
const std::string kQuestion = "是否清空现有内容？";
const std::string kJixie = "\xBB\xFA\xD0\xB5";  // 机械 in GBK

std::string saved(bool written, const std::string& where) {
  return std::string("保存结果：") + (written ? "真" : "假") + "\n" + where;
}

// word.txt in the program's directory, as the Save message names it.
std::string wordFile() { return platform::programDirectory() + kDirectorySeparator + "word.txt"; }

bool isAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// The path a dialog offered: its file-name field, completed by its folder
// where the field holds the name alone.
std::string offeredPath(const ShownDialog& dialog) {
  if (dialog.offeredName.empty() || isAbsolute(dialog.offeredName)) return dialog.offeredName;
  return dialog.folder + kDirectorySeparator + dialog.offeredName;
}

// Checks a setting where the backend can show it.
template <typename T, typename U>
void expectWhereShown(const std::optional<T>& shown, const U& expected) {
  if (shown) {
    EXPECT_EQ(*shown, expected);
  }
}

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
      {"GBK lines, empty lines", kJixie + "\r\n\r\n" + kJixie + "\r\n\r\n", kJixie + "\r\n\r\n",
       "去重完毕,共获取到：2个关键词"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList(row.list);
    window().ok().ok();
    EXPECT_EQ(press(Command::Deduplicate), (Texts{kWarning, row.report}));
    EXPECT_EQ(list(), row.result);
  }
}

// word.txt from start-up to after the first Save: held open until then, so
// an export onto it fails and an import of it appends nothing; Save lets
// go of it, and from then on both work. A failing save keeps the file.
TEST_F(ListCommandsTest, WordTxtIsHeldUntilTheFirstSave) {
  const std::string word = wordFile();
  ASSERT_TRUE(listcmd::wordFileHeld());
  writeFile(word, "old\r\n");  // through a handle of another "process"
  // A real dialog asks before replacing the existing word.txt.
  const int replaceQuestions = kBackend.realFileDialog ? 1 : 0;

  setList("x\r\n");
  window().choose(word).ok();
  EXPECT_EQ(press(Command::Export), Texts{saved(false, word)});
  EXPECT_EQ(window().dialogQuestions, replaceQuestions);
  EXPECT_EQ(readFile(word), "old\r\n");
  window().cancel().choose(word);
  press(Command::Import);
  EXPECT_EQ(list(), "x\r\n") << "nothing appended from a held file";

  setList("");
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    window().ok();
    EXPECT_EQ(press(Command::Save), Texts{saved(true, word)});
    EXPECT_EQ(readFile(word), "");
    EXPECT_FALSE(listcmd::wordFileHeld());
  }

  setList(kJixie + "\r\nb");
  window().choose(word).ok();
  EXPECT_EQ(press(Command::Export), Texts{saved(true, word)});
  EXPECT_EQ(window().dialogQuestions, replaceQuestions);
  EXPECT_EQ(readFile(word), kJixie + "\r\nb");
  window().cancel().choose(word);
  press(Command::Import);
  EXPECT_EQ(list(), kJixie + "\r\nb" + kJixie + "\r\nb");

#ifndef _WIN32  // Windows has no per-process file-size limit to stand in for a full disk.
  // A save that fails part-way (the file-size limit stands in for a full
  // disk) reports "假" and leaves the last saved content whole.
  setList(std::string(200000, 'k'));
  window().ok();
  {
    const testsupport::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(press(Command::Save), Texts{saved(false, word)});
  }
  EXPECT_EQ(readFile(word), kJixie + "\r\nb");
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
      {"UTF-16 text with its mark becomes GBK", "", std::string("\xFF\xFE" "a\0b\0", 6), false, "ab"},
      {"empty file", "z", "", false, "z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList(row.list);
    writeFile(path("in.txt"), row.file);
    if (!row.list.empty()) row.clear ? window().ok() : window().cancel();
    window().choose(path("in.txt"));
    EXPECT_EQ(press(Command::Import), row.list.empty() ? Texts{} : Texts{kQuestion})
        << "asked only for a non-empty list";
    EXPECT_EQ(list(), row.result);
  }
}

TEST_F(ListCommandsTest, ImportCancelledOrOfAMissingFileAppendsNothing) {
  writeFile(path("in.txt"), "c\r\n");
  enum Box { Ok, Cancel, Close };
  struct Row {
    const char* label;
    Box answer;
    bool missingFile;  // else the dialog is cancelled
    std::string result;
  };
  const std::vector<Row> rows = {
      {"OK, then cancel the dialog: list stays empty", Ok, false, ""},
      {"Cancel, then cancel the dialog", Cancel, false, "a\r\n"},
      {"closing the box counts as Cancel", Close, false, "a\r\n"},
      {"a file that is not there", Cancel, true, "a\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setList("a\r\n");
    if (row.answer == Ok) window().ok();
    if (row.answer == Cancel) window().cancel();
    if (row.answer == Close) window().closeBox();
    if (row.missingFile) {
      window().choose(path("missing.txt"));
      // A real dialog refuses it and stays open.
      if (kBackend.realFileDialog) window().cancelDialog();
    } else {
      window().cancelDialog();
    }
    EXPECT_EQ(press(Command::Import), Texts{kQuestion});
    EXPECT_EQ(list(), row.result);
  }
}

TEST_F(ListCommandsTest, ExportWritesTheListBytesExactly) {
  const std::string gbk = kJixie + "\r\n\xA1\xA1 x\r\n\r\nlast";
  setList(gbk);
  window().choose(path("out.txt")).ok();
  EXPECT_EQ(press(Command::Export), Texts{saved(true, path("out.txt"))});
  EXPECT_EQ(readFile(path("out.txt")), gbk) << "GBK, CR LF, no byte-order mark, nothing added";
  EXPECT_EQ(list(), gbk);

  window().cancelDialog();
  EXPECT_EQ(press(Command::Export), Texts{}) << "a cancelled export is silent";
}

// A folder that does not exist: a real dialog refuses it and stays open; the
// in-memory window hands the path on and the write fails.
TEST_F(ListCommandsTest, ExportIntoAMissingFolderWritesNothing) {
  const std::string target = path("missing/out.txt");
  setList("k\r\n");
  window().choose(target);
  if (kBackend.realFileDialog) {
    window().cancelDialog();
    EXPECT_EQ(press(Command::Export), Texts{});
    EXPECT_EQ(window().dialogs.size(), 2u) << "the dialog is still there after its warning";
  } else {
    window().ok();
    EXPECT_EQ(press(Command::Export), Texts{saved(false, target)});
  }
  EXPECT_FALSE(platform::fileExists(path("missing")));
}

// The one dialog keeps its settings: the export sets the default extension
// (which stays for opening too) and the chosen path comes back in the
// file-name field of the next dialog, of either kind.
TEST_F(ListCommandsTest, FileDialogSettingsPersistBetweenUses) {
  const Texts entries{"文本文件(*.txt)", "所有文件(*.*)"};
  const std::string filter = "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*";
  // What the dialog makes of a name typed without an extension.
  const std::string chosen = path("typed") + (kBackend.realFileDialog ? ".txt" : "");
  setList("k\r\n");
  window().choose(path("typed")).ok();
  EXPECT_EQ(press(Command::Export), Texts{saved(true, chosen)});
  EXPECT_EQ(readFile(chosen), "k\r\n");
  ASSERT_EQ(window().dialogs.size(), 1u);
  const ShownDialog save = window().dialogs[0];
  expectWhereShown(save.kind, platform::FileDialogKind::Save);
  EXPECT_EQ(save.filterEntries, entries);
  EXPECT_EQ(save.selectedEntry, 0);
  expectWhereShown(save.filter, filter);
  expectWhereShown(save.defaultExtension, "txt");

  window().cancel().cancelDialog();
  press(Command::Import);
  ASSERT_EQ(window().dialogs.size(), 1u);
  const ShownDialog open = window().dialogs[0];
  expectWhereShown(open.kind, platform::FileDialogKind::Open);
  EXPECT_EQ(offeredPath(open), chosen);
  EXPECT_EQ(open.filterEntries, entries);
  EXPECT_EQ(open.selectedEntry, 0);
  expectWhereShown(open.filter, filter);
  expectWhereShown(open.defaultExtension, "txt");
}

TEST_F(ListCommandsTest, FirstDialogOpensInTheProgramDirectory) {
  // The Qt window's dialog lives as long as the process: run on its own
  // (as CTest does), nothing was chosen before; in a shared run an earlier
  // test may have chosen a path, which then takes precedence. A name typed
  // into a cancelled dialog is never offered again.
  setList("k\r\n");
  window().typeThenCancel("typed-then-cancelled");
  press(Command::Export);
  ASSERT_EQ(window().dialogs.size(), 1u);
  const ShownDialog save = window().dialogs[0];
  if (save.offeredName.empty()) {
    EXPECT_EQ(save.folder, platform::programDirectory());
  }
  setList("");
  window().cancelDialog();
  press(Command::Import);
  ASSERT_EQ(window().dialogs.size(), 1u);
  const ShownDialog& open = window().dialogs[0];
  EXPECT_EQ(open.offeredName.find("typed-then-cancelled"), std::string::npos);
  if (open.offeredName.empty()) {
    EXPECT_EQ(open.folder, platform::programDirectory());
  }
}

}  // namespace
}  // namespace windowsuite
