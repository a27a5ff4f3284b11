// Message boxes and 通用对话框1, answered by a watcher thread the way a
// user would: clicking OK or Cancel, closing the box, typing a file name.
#include <algorithm>
#include <string>

#include "platform/win32/message_box_win32.h"
#include "platform/win32/window_text_win32.h"
#include "window_fixture.h"

namespace vt_test {
namespace {

using platform::MessageButtons;
using namespace platform::win32;

constexpr int kFileNameCombo = 0x47C;  // cmb13: the file-name field
constexpr int kFileTypeCombo = 0x470;  // cmb1: the file-type list

// What the watcher reads from the box while it is still open. Both flags start true, so if the
// watcher never runs, the EXPECT_FALSE checks on them fail instead of passing quietly.
struct BoxSeen {
  std::wstring title;
  std::vector<std::wstring> texts;
  bool mainWindowEnabled = true;
  bool owned = true;
};

TEST_F(WindowTest, MessageBoxesAreTaskModalInformationBoxes) {
  MainWindow& window = makeWindow();
  // Each row pairs a button set with what the watcher posts to the box and what showMessage must
  // return. WM_CLOSE with command 0 is the user closing the box, and it must give false, as Cancel
  // does.
  struct Row {
    const char* label;
    MessageButtons buttons;
    UINT message;  // what the watcher does
    WPARAM command;
    bool result;
  };
  const Row rows[] = {
      {"OK box, OK", MessageButtons::Ok, WM_COMMAND, IDOK, true},
      {"OK/Cancel, OK", MessageButtons::OkCancel, WM_COMMAND, IDOK, true},
      {"OK/Cancel, Cancel", MessageButtons::OkCancel, WM_COMMAND, IDCANCEL, false},
      {"OK/Cancel, closed", MessageButtons::OkCancel, WM_CLOSE, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BoxSeen seen;
    HWND frame = window.handle();
    // The lambda runs on the answerer's own thread and holds seen, frame and row by reference.
    // That is safe only because the answerer is destroyed, and its thread joined, at the end of
    // each iteration. Posting rather than sending lets the watcher return without waiting for the
    // box to handle the message.
    DialogAnswerer answerer(GetCurrentThreadId(), [&](HWND box) {
      seen.title = windowText(box);
      seen.texts = childTexts(box);
      // Read while the box is still up, because a task-modal box disables the main window only for
      // as long as it is shown.
      seen.mainWindowEnabled = IsWindowEnabled(frame) != 0;
      seen.owned = GetWindow(box, GW_OWNER) != nullptr;
      PostMessageW(box, row.message, row.command, 0);
    });
    // "是否清空现有内容？" in GBK.
    EXPECT_EQ(window.showMessage("\xCA\xC7\xB7\xF1\xC7\xE5\xBF\xD5\xCF\xD6\xD3\xD0\xC4\xDA\xC8\xDD\xA3\xBF",
                                 row.buttons),
              row.result);
    // This check must come first: if no box was found, seen still holds its defaults, and the
    // checks after it would mean nothing.
    ASSERT_TRUE(answerer.answered());
    EXPECT_EQ(seen.title, L"信息：");
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), L"是否清空现有内容？"), seen.texts.end());
    EXPECT_FALSE(seen.mainWindowEnabled) << "task-modal: the window waits for the box";
    EXPECT_FALSE(seen.owned);
    EXPECT_TRUE(IsWindowEnabled(frame)) << "enabled again once the box is closed";
  }
}

std::wstring tempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  std::wstring folder = path;
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Types name into the file-name field and presses OK; notes what the
// field and the file-type list showed first.
struct FileDialogUser {
  // What goes into the file-name field before OK is pressed; unused when cancel is set.
  std::wstring typed;
  bool cancel = false;
  std::wstring offeredName;
  std::vector<std::wstring> types;
  // Stays -1 if the answer never runs. CB_GETCURSEL also returns -1 (CB_ERR) when the list has no
  // selection.
  int selectedType = -1;

  // Runs on the answerer's thread. Each SendMessageW waits until the dialog's thread handles it
  // inside the dialog's modal loop, so every value is read back before the dialog is answered.
  void operator()(HWND dialog) {
    HWND nameField = GetDlgItem(dialog, kFileNameCombo);
    offeredName = windowText(nameField);
    HWND typeList = GetDlgItem(dialog, kFileTypeCombo);
    const auto count = SendMessageW(typeList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[256] = {};
      SendMessageW(typeList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      types.emplace_back(item);
    }
    selectedType = static_cast<int>(SendMessageW(typeList, CB_GETCURSEL, 0, 0));
    if (cancel) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // Sent, not posted, so the typed name is in the field before the posted IDOK reaches the
    // dialog.
    SendMessageW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }
};

TEST_F(WindowTest, FileDialogKeepsItsSettingsAndOffersTheLastPathAgain) {
  MainWindow& window = makeWindow();
  const std::wstring folder = tempFolder();
  const std::string folderUtf8 = wideToUtf8(folder);
  const std::wstring chosen = folder + L"\\列表导出";
  // Removes any file a previous run left at the path this save will produce.
  DeleteFileW((chosen + L".txt").c_str());

  // "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*" in GBK.
  const std::string filter =
      "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE(*.txt)|*.txt|\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE(*.*)|*.*";
  window.setFileDialogKind(platform::FileDialogKind::Save);
  window.setFileDialogFolder(folderUtf8);
  window.setFileDialogFilter(filter);
  window.setFileDialogDefaultExtension("txt");

  FileDialogUser exporter;
  exporter.typed = chosen;  // no extension: the default one is added
  std::optional<std::string> path;
  {
    // std::ref makes the std::function call this exporter itself rather than a copy, so the fields
    // it records are visible here. The block scope joins the answerer's thread before those fields
    // are read.
    DialogAnswerer answerer(GetCurrentThreadId(), std::ref(exporter));
    path = window.showFileDialog();
    ASSERT_TRUE(answerer.answered());
  }
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, wideToUtf8(chosen + L".txt")) << "UTF-8, with the default extension";
  EXPECT_EQ(exporter.offeredName, L"") << "nothing offered before the first choice";
  const std::vector<std::wstring> types{L"文本文件(*.txt)", L"所有文件(*.*)"};
  EXPECT_EQ(exporter.types, types);
  EXPECT_EQ(exporter.selectedType, 0);

  // The next dialog, now an open dialog, offers the chosen path; cancelling
  // it gives nothing.
  window.setFileDialogKind(platform::FileDialogKind::Open);
  FileDialogUser importer;
  importer.cancel = true;
  {
    DialogAnswerer answerer(GetCurrentThreadId(), std::ref(importer));
    EXPECT_FALSE(window.showFileDialog().has_value());
    ASSERT_TRUE(answerer.answered());
  }
  // A substring search, so the check holds whether the field shows the full path or only the file
  // name.
  EXPECT_NE(importer.offeredName.find(L"列表导出.txt"), std::wstring::npos) << importer.offeredName.c_str();
}

TEST_F(WindowTest, OpenDialogTakesAnExistingFileOnly) {
  MainWindow& window = makeWindow();
  const std::wstring folder = tempFolder();
  const std::wstring existing = folder + L"\\导入源.txt";
  // CREATE_ALWAYS leaves an empty file there, and the handle is closed at once. The file has to
  // exist for an open dialog to accept the typed name.
  HANDLE file = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  window.setFileDialogKind(platform::FileDialogKind::Open);
  window.setFileDialogFolder(wideToUtf8(folder));
  window.setFileDialogFilter("a|*.txt");
  FileDialogUser user;
  user.typed = existing;
  DialogAnswerer answerer(GetCurrentThreadId(), std::ref(user));
  const std::optional<std::string> path = window.showFileDialog();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, wideToUtf8(existing));
  DeleteFileW(existing.c_str());
}

TEST_F(WindowTest, TheFocusComesBackAfterAMessageBoxAndAFileDialog) {
  MainWindow& window = makeWindow();
  // The window must be the active one, or SetFocus on its filter box would not stick.
  SetForegroundWindow(window.handle());
  HWND filter = control(kEdit3);
  SetFocus(filter);
  {
    DialogAnswerer answerer(GetCurrentThreadId(),
                            [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    window.showMessage("x", MessageButtons::Ok);
    ASSERT_TRUE(answerer.answered());
  }
  EXPECT_EQ(GetFocus(), filter) << "after the message box";

  window.setFileDialogKind(platform::FileDialogKind::Open);
  FileDialogUser user;
  user.cancel = true;
  {
    DialogAnswerer answerer(GetCurrentThreadId(), std::ref(user));
    EXPECT_FALSE(window.showFileDialog().has_value());
    ASSERT_TRUE(answerer.answered());
  }
  EXPECT_EQ(GetFocus(), filter) << "after the file dialog";
}

}  // namespace
}  // namespace vt_test
