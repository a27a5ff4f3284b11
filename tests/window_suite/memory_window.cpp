// The window under test on the in-memory window: a press calls the
// command directly, and the window's scripted answers and records are
// filled from and read into the suite's.
#include <string>

#include "listcmd/list_commands.h"
#include "listcmd/word_file.h"
#include "platform/memory/memory_ui_thread.h"
#include "platform/memory/memory_window.h"
#include "tests/window_suite/window_under_test.h"
#include "text/gbk.h"

namespace windowsuite {

// Marks this backend as having no real file dialog: file dialogs are answered from the queued
// dialogAnswers instead of being shown.
const Backend kBackend{"in-memory window", /*realFileDialog=*/false};

// An empty result means nothing this backend needs is missing, so the in-memory window can always
// run.
std::string backendMissing() { return {}; }

namespace {

using platform::Box;

// Converts GBK text to display text and drops the '\r' of each "\r\n", so "a\r\nb" becomes "a\nb".
std::string display(const std::string& gbk) {
  std::string utf8 = text::gbkToDisplay(gbk);
  for (size_t at; (at = utf8.find("\r\n")) != std::string::npos;) utf8.erase(at, 1);
  return utf8;
}

class MemoryWindowUnderTest final : public WindowUnderTest {
 public:
  MemoryWindowUnderTest() {
    platform::memory::initUiThread();
    window_ = std::make_unique<platform::memory::MemoryWindow>();
    listcmd::holdWordFile();  // what the window's created event does
  }
  // Releases the word file held in the constructor before the window itself is destroyed.
  ~MemoryWindowUnderTest() override {
    listcmd::releaseWordFile();
    window_.reset();
  }

  void setList(const std::string& gbk) override { window_->replaceBoxText(Box::KeywordList, gbk); }
  std::string list() override { return window_->boxText(Box::KeywordList); }

 protected:
  // Clears the window's records, answers and unexpected count first, so each run reports only what
  // its own command did.
  void run(Command command) override {
    window_->messages.clear();
    window_->dialogs.clear();
    window_->messageAnswers.clear();
    window_->dialogAnswers.clear();
    window_->unexpected = 0;
    // Ok becomes true, and Cancel or Close becomes false. Choose queues its path. CancelDialog and
    // TypeThenCancel both queue no file, since typing without confirming chooses nothing.
    while (std::optional<Answer> answer = takeAnswer()) {
      switch (answer->kind) {
        case Answer::Ok: window_->messageAnswers.push_back(true); break;
        case Answer::Cancel:
        case Answer::Close: window_->messageAnswers.push_back(false); break;
        case Answer::Choose: window_->dialogAnswers.push_back(answer->path); break;
        case Answer::CancelDialog:
        case Answer::TypeThenCancel: window_->dialogAnswers.push_back(std::nullopt); break;
      }
    }
    switch (command) {
      case Command::Deduplicate: listcmd::deduplicateList(); break;
      case Command::Save: listcmd::saveList(); break;
      case Command::Import: listcmd::importList(); break;
      case Command::Export: listcmd::exportList(); break;
    }
    // The window counts the messages and dialogs that found no queued answer of their kind.
    unexpected = window_->unexpected;
    // Answers the command did not ask for are left over.
    for (size_t i = 0; i < window_->messageAnswers.size() + window_->dialogAnswers.size(); ++i) {
      // Calls ok() once per leftover answer, so three unused answers give three calls.
      ok();
    }
    for (const auto& shown : window_->messages) {
      // An OkCancel box is recorded as having Cancel, and no BoxLook is given.
      messages.push_back(ShownMessage{display(shown.text),
                                      shown.buttons == platform::MessageButtons::OkCancel, std::nullopt});
    }
    for (const auto& shown : window_->dialogs) {
      ShownDialog dialog;
      dialog.kind = shown.kind;
      dialog.folder = shown.folder;
      // A dialog that offered no path is recorded with an empty name.
      dialog.offeredName = shown.offeredPath.value_or("");
      const std::string filter = text::gbkToDisplay(shown.filter);
      dialog.filter = filter;
      // "description|pattern|description|pattern": the descriptions.
      size_t begin = 0;
      // For "Text|*.txt|All|*.*", fields 0 to 3 are split and the even ones, "Text" and "All", are
      // kept. After the last field, begin becomes size+1 and ends the loop. An empty filter still
      // yields one empty entry.
      for (int field = 0; begin <= filter.size(); ++field) {
        const size_t end = std::min(filter.find('|', begin), filter.size());
        if (field % 2 == 0) dialog.filterEntries.push_back(filter.substr(begin, end - begin));
        begin = end + 1;
      }
      // The first description counts as selected.
      dialog.selectedEntry = dialog.filterEntries.empty() ? -1 : 0;
      dialog.defaultExtension = shown.defaultExtension;
      dialogs.push_back(dialog);
    }
  }

 private:
  std::unique_ptr<platform::memory::MemoryWindow> window_;
};

}  // namespace

std::unique_ptr<WindowUnderTest> makeWindowUnderTest() {
  return std::make_unique<MemoryWindowUnderTest>();
}

}  // namespace windowsuite
