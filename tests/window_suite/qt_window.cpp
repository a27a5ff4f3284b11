// The window under test on the Qt window (offscreen): a press clicks the
// command's button while a ModalScript answers the message boxes and the
// file dialog as a user would.
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "app/main_window.h"
#include "listcmd/word_file.h"
#include "platform/qt/ui_thread_qt.h"
#include "tests/app/modal_script.h"
#include "tests/support/qt_app.h"
#include "tests/window_suite/window_under_test.h"

namespace windowsuite {

// Marks this backend as showing a real file dialog, which the ModalScript drives as a user would.
const Backend kBackend{"Qt window", /*realFileDialog=*/true};

std::string backendMissing() { return {}; }

namespace {

using testsupport::ModalScript;

// Returns the object names that findChild looks up among the window's push buttons. An unlisted
// command value gets "".
const char* buttonName(Command command) {
  switch (command) {
    case Command::Deduplicate: return "按钮3";
    case Command::Save: return "按钮4";
    case Command::Import: return "按钮5";
    case Command::Export: return "按钮6";
  }
  return "";
}

class QtWindowUnderTest final : public WindowUnderTest {
 public:
  // The Qt application and UI thread must exist before the window widget is built with the
  // list-command handlers.
  QtWindowUnderTest() {
    testsupport::ensureQtApp();
    platform::initUiThread();
    window_ = std::make_unique<app::MainWindow>(listCommandHandlers());
  }
  ~QtWindowUnderTest() override {
    // The window is destroyed first, and only then is the word file released.
    window_.reset();
    listcmd::releaseWordFile();
  }

  void setList(const std::string& gbk) override {
    window_->replaceBoxText(platform::Box::KeywordList, gbk);
  }
  std::string list() override { return window_->boxText(platform::Box::KeywordList); }

 protected:
  void run(Command command) override {
    // Every answer is handed to the script before the click, in the order the command is expected
    // to ask.
    ModalScript script;
    while (std::optional<Answer> answer = takeAnswer()) {
      switch (answer->kind) {
        case Answer::Ok: script.ok(); break;
        case Answer::Cancel: script.cancel(); break;
        case Answer::Close: script.closeBox(); break;
        case Answer::Choose: script.choose(answer->path); break;
        case Answer::CancelDialog: script.cancelDialog(); break;
        case Answer::TypeThenCancel: script.typeThenCancel(answer->path); break;
      }
    }
    auto* button = window_->findChild<QPushButton*>(QString::fromUtf8(buttonName(command)));
    // A missing button fails the test and returns from run, naming the button that was not found.
    ASSERT_NE(button, nullptr) << buttonName(command);
    // The script answers the boxes and dialogs that open while the click runs.
    script.run([button] { button->click(); });
    if (!script.allAnswered()) ok();  // leaves an answer over, as the script did
    unexpected = script.unexpected;
    dialogQuestions = script.dialogQuestions;
    for (const testsupport::SeenBox& box : script.boxes) {
      // Records the box's title, whether it shows the Information icon, whether it has no owner,
      // and whether it is application-modal.
      messages.push_back(ShownMessage{
          box.text, box.hasCancel,
          BoxLook{box.title, box.icon == QMessageBox::Information, box.ownerless, box.applicationModal}});
    }
    for (const testsupport::SeenDialog& seen : script.dialogs) {
      ShownDialog dialog;
      // A dialog in AcceptSave mode counts as Save, and any other mode counts as Open.
      dialog.kind = seen.mode == QFileDialog::AcceptSave ? platform::FileDialogKind::Save
                                                        : platform::FileDialogKind::Open;
      dialog.folder = seen.folder;
      dialog.offeredName = seen.fileNameField;
      dialog.filterEntries = seen.filterEntries;
      // The selected entry is found by matching its text. If there is no match, selectedEntry
      // keeps ShownDialog's default.
      const auto selected =
          std::find(seen.filterEntries.begin(), seen.filterEntries.end(), seen.selectedEntry);
      if (selected != seen.filterEntries.end())
        dialog.selectedEntry = static_cast<int>(selected - seen.filterEntries.begin());
      dialog.defaultExtension = seen.defaultSuffix;
      dialog.blocksTheWindow = seen.applicationModal;
      dialogs.push_back(dialog);
    }
  }

 private:
  std::unique_ptr<app::MainWindow> window_;
};

}  // namespace

// Each call builds a fresh Qt window for one test.
std::unique_ptr<WindowUnderTest> makeWindowUnderTest() {
  return std::make_unique<QtWindowUnderTest>();
}

}  // namespace windowsuite
