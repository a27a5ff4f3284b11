// The window under test on the native Windows window (under Wine on an X
// server): a press clicks the command's button on the UI thread (the test
// thread) while a watcher thread answers the message boxes and the file
// dialog that come up, as a user would, and notes what each one showed.
#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <thread>

#include "listcmd/word_file.h"
#include "platform/ui_thread.h"
#include "platform/win32/ui_thread_win32.h"
#include "platform/win32/window_ids_win32.h"
#include "platform/win32/window_text_win32.h"
#include "platform/win32/window_win32.h"
#include "tests/window_suite/window_under_test.h"

namespace windowsuite {

const Backend kBackend{"native Windows window", /*realFileDialog=*/true};

std::string backendMissing() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    return "no X display for Wine's windows (set DISPLAY or run under Xvfb)";
  }
  return {};
}

namespace {

using namespace platform::win32;
using Clock = std::chrono::steady_clock;

constexpr int kFileNameCombo = 0x47C;  // cmb13: the file-name field
constexpr int kFileTypeCombo = 0x470;  // cmb1: the file-type list
constexpr int kIconControl = 0x440;    // stc1: a message box's icon

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

bool isFileDialog(HWND window) { return window != nullptr && GetDlgItem(window, kFileTypeCombo) != nullptr; }

// UTF-8 with line breaks as "\n".
std::string shown(const std::wstring& wide) {
  std::string utf8 = wideToUtf8(wide);
  for (size_t at; (at = utf8.find("\r\n")) != std::string::npos;) utf8.erase(at, 1);
  return utf8;
}

// The message of a box: its one static control with text.
std::wstring boxMessage(HWND box) {
  std::wstring message;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) -> BOOL {
        if (className(child) != L"Static") return TRUE;
        const std::wstring text = windowText(child);
        if (text.empty()) return TRUE;
        *reinterpret_cast<std::wstring*>(found) = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&message));
  return message;
}

bool visibleChild(HWND parent, int id) {
  HWND child = GetDlgItem(parent, id);
  return child != nullptr && IsWindowVisible(child);
}

// Without a window manager Wine waits up to 2 s for one to confirm that a
// closed box is gone, for every box. Windows of this program that are not
// managed (Wine draws their frames itself) are closed at once. ctest sets
// the option in the prefix before the suite starts, since Wine may have
// read its options before this runs; setting it here as well serves the
// runs after a first one by hand.
void unmanagedWindows() {
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring name(exe, n);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\X11 Driver";
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
  RegCloseKey(handle);
}

int buttonId(Command command) {
  switch (command) {
    case Command::Deduplicate: return kButton3;
    case Command::Save: return kButton4;
    case Command::Import: return kButton5;
    case Command::Export: return kButton6;
  }
  return 0;
}

class Win32WindowUnderTest final : public WindowUnderTest {
 public:
  Win32WindowUnderTest() {
    static const bool once = (unmanagedWindows(), true);
    (void)once;
    platform::initUiThread();
    window_ = std::make_unique<MainWindow>(listCommandHandlers(), WindowTexts{"说明", "Vantrel"});
    // The native window leaves installing itself to its owner, as the
    // program's composition root does.
    platform::installWindow(window_.get());
  }
  ~Win32WindowUnderTest() override {
    platform::installWindow(nullptr);
    window_.reset();
    listcmd::releaseWordFile();
    // Drop whatever the destroyed window left queued (WM_QUIT included).
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void setList(const std::string& gbk) override { window_->replaceBoxText(platform::Box::KeywordList, gbk); }
  std::string list() override { return window_->boxText(platform::Box::KeywordList); }

 protected:
  void run(Command command) override {
    std::deque<Answer> answers;
    while (std::optional<Answer> answer = takeAnswer()) answers.push_back(*answer);
    std::atomic<bool> done{false};
    std::thread watcher([&] { watch(answers, done); });
    SendMessageW(GetDlgItem(window_->handle(), buttonId(command)), BM_CLICK, 0, 0);
    done = true;
    watcher.join();
    if (!answers.empty()) ok();  // leaves an answer over
  }

 private:
  // Answers every dialog box (#32770) of the UI thread once, newest first.
  // A file dialog that is still there after the box it raised has been
  // answered (it refused the name) takes the next answer.
  void watch(std::deque<Answer>& answers, const std::atomic<bool>& done) {
    const DWORD uiThread = GetWindowThreadProcessId(window_->handle(), nullptr);
    const auto never = Clock::time_point::max();
    std::map<HWND, Clock::time_point> answered;  // and when it may be answered again
    while (!done) {
      struct Search {
        std::map<HWND, Clock::time_point>* answered;
        HWND found = nullptr;
      } search{&answered};
      EnumThreadWindows(
          uiThread,
          [](HWND window, LPARAM state) -> BOOL {
            auto* s = reinterpret_cast<Search*>(state);
            if (!IsWindowVisible(window) || className(window) != L"#32770") return TRUE;
            const auto at = s->answered->find(window);
            if (at != s->answered->end() && Clock::now() < at->second) return TRUE;
            s->found = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      HWND window = search.found;
      if (window == nullptr) {
        Sleep(10);
        continue;
      }
      Sleep(50);  // let it finish setting itself up
      answered[window] = never;
      HWND owner = GetWindow(window, GW_OWNER);
      if (isFileDialog(window)) {
        answerDialog(window, answers);
      } else if (isFileDialog(owner)) {
        // The dialog's own question or warning: Yes, or OK. The dialog
        // may then stay for another answer.
        ++dialogQuestions;
        PostMessageW(window, WM_COMMAND, visibleChild(window, IDYES) ? IDYES : IDOK, 0);
        answered[owner] = Clock::now() + std::chrono::milliseconds(1000);
      } else {
        answerBox(window, answers);
      }
    }
  }

  void answerBox(HWND box, std::deque<Answer>& answers) {
    BoxLook look;
    look.title = shown(windowText(box));
    const HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageW(box, kIconControl, STM_GETICON, 0, 0));
    look.informationIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_INFORMATION);
    look.ownerless = GetWindow(box, GW_OWNER) == nullptr;
    look.blocksTheWindow = IsWindowEnabled(window_->handle()) == 0;
    messages.push_back(ShownMessage{shown(boxMessage(box)), visibleChild(box, IDCANCEL), look});

    const std::optional<Answer> answer = next(answers, false);
    if (!answer || answer->kind == Answer::Close) {
      PostMessageW(box, WM_CLOSE, 0, 0);
    } else {
      PostMessageW(box, WM_COMMAND, answer->kind == Answer::Ok ? IDOK : IDCANCEL, 0);
    }
  }

  void answerDialog(HWND dialog, std::deque<Answer>& answers) {
    ShownDialog seen;
    const std::wstring title = windowText(dialog);
    // The standard titles of Wine's dialogs in Chinese.
    if (title == L"打开") seen.kind = platform::FileDialogKind::Open;
    if (title == L"另存为") seen.kind = platform::FileDialogKind::Save;
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    seen.folder = wideToUtf8(folder);
    HWND nameField = GetDlgItem(dialog, kFileNameCombo);
    seen.offeredName = wideToUtf8(windowText(nameField));
    HWND typeList = GetDlgItem(dialog, kFileTypeCombo);
    const auto count = SendMessageW(typeList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[256] = {};
      SendMessageW(typeList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      seen.filterEntries.push_back(wideToUtf8(item));
    }
    seen.selectedEntry = static_cast<int>(SendMessageW(typeList, CB_GETCURSEL, 0, 0));
    seen.blocksTheWindow = IsWindowEnabled(window_->handle()) == 0;
    dialogs.push_back(seen);

    const std::optional<Answer> answer = next(answers, true);
    if (answer && answer->kind != Answer::CancelDialog) {
      const std::wstring typed = utf8ToWide(answer->path);
      SendMessageW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, answer && answer->kind == Answer::Choose ? IDOK : IDCANCEL, 0);
  }

  // The next answer if it is for this kind of window; else none, counted
  // as unexpected (the answers stay for the window they were meant for).
  std::optional<Answer> next(std::deque<Answer>& answers, bool forDialog) {
    if (answers.empty() || answers.front().forDialog() != forDialog) {
      ++unexpected;
      return std::nullopt;
    }
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::unique_ptr<MainWindow> window_;
};

}  // namespace

std::unique_ptr<WindowUnderTest> makeWindowUnderTest() {
  return std::make_unique<Win32WindowUnderTest>();
}

}  // namespace windowsuite
