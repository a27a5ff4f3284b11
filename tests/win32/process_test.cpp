// Process set-up and the shell's open action on Windows.
#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/win32/wide_text.h"
#include "tests/platform/files_fixture.h"
#include "tests/win32/scratch.h"

namespace {

using platform::win32::toWide;

TEST(PrepareProcessTest, TurnsOffTheBlockingErrorDialogs) {
  platform::prepareProcess();
  const UINT mode = GetErrorMode();
  EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS);
  EXPECT_TRUE(mode & SEM_NOOPENFILEERRORBOX);
}

// Waits (generously: Wine may be starting a program) for a file to appear.
bool appears(const std::string& path) {
  for (int i = 0; i < 600; ++i) {
    if (platform::fileExists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A batch file under a Chinese name, opened through the shell from a
// worker thread: the shell's "open" runs it, and it leaves a marker file.
TEST(ShellOpenTest, OpensAChineseNamedFileFromAWorkerThread) {
  const std::string stem = win32_test::tempFolder() + "vt_\xE6\x89\x93\xE5\xBC\x80_" +  // 打开
                           std::to_string(GetCurrentProcessId());
  const std::string script = stem + ".bat";
  const std::string marker = stem + ".done";
  DeleteFileW(toWide(marker)->c_str());
  ASSERT_TRUE(platform::writeWholeFile(script, "@echo opened> \"%~dpn0.done\"\r\n"));

  std::thread worker([&] { platform::openAddress(script); });
  worker.join();
  EXPECT_TRUE(appears(marker));

  DeleteFileW(toWide(script)->c_str());
  DeleteFileW(toWide(marker)->c_str());
}

// The home page at exit: the program hands the address to the shell and
// ends the process at once (TerminateProcess). This program, started
// again, does exactly that with an address of a protocol registered for
// the test, whose handler leaves a marker file holding the address: the
// marker proves the handler was started before the process was gone.
constexpr const wchar_t* kOpenAndEnd = L"VT_OPEN_ADDRESS_AND_END";

TEST(ShellOpenTest, ChildOpensTheAddressAndEndsAtOnce) {
  wchar_t address[512];
  const DWORD length = GetEnvironmentVariableW(kOpenAndEnd, address, 512);
  if (length == 0 || length >= 512) GTEST_SKIP() << "run by the test below";
  platform::openAddress(platform::win32::toUtf8(address));
  TerminateProcess(GetCurrentProcess(), 7);
}

// A URL protocol for the test, removed at the end: under the test user's
// classes, where Windows looks, and directly under HKEY_CLASSES_ROOT,
// the only place Wine's shell looks (it does not merge the user's
// classes in; a user who may not write there is served by the first).
class TestProtocol {
 public:
  TestProtocol(const std::wstring& scheme, const std::wstring& command) : scheme_(scheme) {
    for (const auto& [root, prefix] : places()) {
      const std::wstring key = prefix + scheme;
      const bool set = setValue(root, key, nullptr, L"URL:" + scheme) &&
                       setValue(root, key, L"URL Protocol", L"") &&
                       setValue(root, key + L"\\shell\\open\\command", nullptr, command);
      ok_ = ok_ || set;
    }
  }
  ~TestProtocol() {
    for (const auto& [root, prefix] : places()) RegDeleteTreeW(root, (prefix + scheme_).c_str());
  }
  TestProtocol(const TestProtocol&) = delete;
  TestProtocol& operator=(const TestProtocol&) = delete;
  bool ok() const { return ok_; }

 private:
  static std::vector<std::pair<HKEY, std::wstring>> places() {
    return {{HKEY_CURRENT_USER, L"Software\\Classes\\"}, {HKEY_CLASSES_ROOT, L""}};
  }
  static bool setValue(HKEY root, const std::wstring& key, const wchar_t* name,
                       const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  std::wstring scheme_;
  bool ok_ = false;
};

TEST(ShellOpenTest, TheHandlerStartsEvenWhenTheProcessEndsRightAfter) {
  if (GetEnvironmentVariableW(kOpenAndEnd, nullptr, 0) > 0) GTEST_SKIP() << "already the copy";
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const std::wstring scheme = L"vantrel-test-" + id;
  const std::string marker = win32_test::tempFolder() + "vt_home_page_" + std::to_string(GetCurrentProcessId());
  DeleteFileW(toWide(marker)->c_str());
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const TestProtocol protocol(scheme, L"\"" + std::wstring(system) + L"\\cmd.exe\" /c echo %1>\"" +
                                          *toWide(marker) + L"\"");
  ASSERT_TRUE(protocol.ok());
  const std::wstring address = scheme + L"://home/";

  EXPECT_EQ(files_fixture::runProgram(files_fixture::thisProgram(),
                                      "ShellOpenTest.ChildOpensTheAddressAndEndsAtOnce",
                                      platform::win32::toUtf8(kOpenAndEnd),
                                      platform::win32::toUtf8(address)),
            7)
      << "ended by TerminateProcess right after the call";

  ASSERT_TRUE(appears(marker));
  // cmd may still be writing it: wait for the whole line.
  std::string text;
  for (int i = 0; i < 100 && text.find("\r\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = platform::readWholeFile(marker).bytes;
  }
  EXPECT_NE(text.find(platform::win32::toUtf8(address)), std::string::npos) << text;
  DeleteFileW(toWide(marker)->c_str());
}

TEST(ShellOpenTest, FailureIsSilent) {
  platform::openAddress("");
  platform::openAddress("\xE6\x9C");  // not UTF-8
  platform::openAddress("C:\\vt-no-such-folder\\no-such-file.txt");
  SUCCEED();
}

}  // namespace
