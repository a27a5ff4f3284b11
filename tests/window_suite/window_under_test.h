// The window under test: one small fixture over each window backend, so
// that a behaviour test of the list commands is written once and runs on
// every window.
//
// Each test binary links exactly one implementation of makeWindowUnderTest
// and kBackend:
//   tests/window_suite/memory_window.cpp  the in-memory window (listcmd_tests,
//                                         on Linux and under Wine)
//   tests/window_suite/qt_window.cpp      the Qt window, offscreen
//                                         (listcmd_qt_window_tests)
//   tests/window_suite/win32_window.cpp   the native window under Wine
//                                         (listcmd_win32_window_tests)
// Every tests/listcmd/*_test.cpp that includes this header is compiled into
// all three (tests/window_suite/window_suite.cmake).
//
// A test queues the answers for the message boxes and file dialogs a
// command will show, presses the command's button, and then reads what was
// shown and what became of the list. Answers are used in order; a box or
// dialog with no answer left is dismissed (Cancel) and counted as
// unexpected. The questions a real file dialog asks by itself (replace an
// existing file?, the folder or file does not exist) are answered Yes/OK by
// the fixture and recorded apart from the command's messages.
//
// Backends differ on purpose in a few places; each difference is one entry
// of Backend below, or one optional field that a backend leaves unset, and
// nowhere else.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/window_handlers.h"
#include "tests/support/common.h"
#include "text/text.h"

namespace windowsuite {

enum class Command { Deduplicate, Save, Import, Export };  // 按钮3 to 按钮6

// What a message box showed. look is unset on the in-memory window, which
// only records what it was asked to show.
struct BoxLook {
  std::string title;  // UTF-8
  bool informationIcon = false;
  bool ownerless = false;
  bool blocksTheWindow = false;  // the main window takes no input meanwhile
};
struct ShownMessage {
  std::string text;  // UTF-8, line breaks as "\n"
  bool cancelButton = false;  // OK and Cancel; otherwise OK alone
  std::optional<BoxLook> look;
};

// What the file dialog showed when it came up. An unset field is one the
// backend cannot show.
struct ShownDialog {
  std::optional<platform::FileDialogKind> kind;
  std::string folder;  // UTF-8; the program's directory while nothing was chosen before
  std::string offeredName;  // the file-name field (the last chosen path or its name)
  std::vector<std::string> filterEntries;  // descriptions, UTF-8, in order
  int selectedEntry = -1;
  std::optional<std::string> filter;  // the whole filter text, UTF-8
  std::optional<std::string> defaultExtension;
  std::optional<bool> blocksTheWindow;  // the main window takes no input meanwhile
};

// The deliberate differences between the backends.
struct Backend {
  const char* name;
  // A real file dialog checks the typed name itself: it adds the default
  // extension to a name without one, asks before replacing an existing
  // file, and stays open (after a warning) for a file to open that does
  // not exist or a folder that does not exist. The in-memory window hands
  // back every answer exactly as given.
  bool realFileDialog;
};
extern const Backend kBackend;

// Why the backend cannot run here (no display, say), or empty.
std::string backendMissing();

// The separator between the program's directory and "word.txt" in the
// Save message: the system's own.
#ifdef _WIN32
inline constexpr char kDirectorySeparator = '\\';
#else
inline constexpr char kDirectorySeparator = '/';
#endif

class WindowUnderTest {
 public:
  virtual ~WindowUnderTest() = default;

  // The keyword list as GBK bytes.
  virtual void setList(const std::string& gbk) = 0;
  virtual std::string list() = 0;

  // Answers for the next command, in order.
  WindowUnderTest& ok() { return answer({Answer::Ok, {}}); }
  WindowUnderTest& cancel() { return answer({Answer::Cancel, {}}); }
  WindowUnderTest& closeBox() { return answer({Answer::Close, {}}); }  // no button chosen
  WindowUnderTest& choose(const std::string& path) { return answer({Answer::Choose, path}); }
  WindowUnderTest& cancelDialog() { return answer({Answer::CancelDialog, {}}); }
  // Types name into the file-name field, then cancels.
  WindowUnderTest& typeThenCancel(const std::string& name) {
    return answer({Answer::TypeThenCancel, name});
  }

  // Clears the records, presses the command's button and returns once the
  // command has returned.
  void press(Command command) {
    messages.clear();
    dialogs.clear();
    dialogQuestions = 0;
    unexpected = 0;
    run(command);
  }

  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::vector<ShownMessage> messages;
  std::vector<ShownDialog> dialogs;
  int dialogQuestions = 0;  // the file dialog's own questions, answered Yes/OK
  int unexpected = 0;
  bool allAnswered() const { return answers_.empty(); }

 protected:
  struct Answer {
    enum Kind { Ok, Cancel, Close, Choose, CancelDialog, TypeThenCancel } kind;
    std::string path;
    bool forDialog() const { return kind >= Choose; }
  };
  virtual void run(Command command) = 0;
  // The next answer, if any; the backend takes them in order.
  std::optional<Answer> takeAnswer() {
    if (answers_.empty()) return std::nullopt;
    Answer next = answers_.front();
    answers_.erase(answers_.begin());
    return next;
  }

 private:
  WindowUnderTest& answer(Answer a) {
    answers_.push_back(std::move(a));
    return *this;
  }
  std::vector<Answer> answers_;
};

// What a real window's buttons call here: the four list commands, and
// word.txt held from its creation on, as in the program.
platform::WindowHandlers listCommandHandlers();

// Builds the backend's window with the four list commands bound to its
// buttons and word.txt held as at start-up. Destroying it closes the
// window and lets go of word.txt.
std::unique_ptr<WindowUnderTest> makeWindowUnderTest();

// The fixture of the suite: a window and a scratch folder per test.
class ListCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Presses the command's button with the queued answers; every answer
  // must be used and none missing. Returns the texts of the messages.
  std::vector<std::string> press(Command command);

  void setList(const std::string& gbk) { window_->setList(gbk); }
  std::string list() { return window_->list(); }
  WindowUnderTest& window() { return *window_; }
  // A file in the scratch folder, as a native path in UTF-8.
  std::string path(const std::string& name) const;

  testsupport::TempDir scratch_{"vt_listcmd_"};
  std::unique_ptr<WindowUnderTest> window_;
};

}  // namespace windowsuite
