// Process set-up and the shell's open action on Windows.
#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/win32/wide_text.h"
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

TEST(ShellOpenTest, FailureIsSilent) {
  platform::openAddress("");
  platform::openAddress("\xE6\x9C");  // not UTF-8
  platform::openAddress("C:\\vt-no-such-folder\\no-such-file.txt");
  SUCCEED();
}

}  // namespace
