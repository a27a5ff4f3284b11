// The Windows files backend: real share modes through CreateFileW, whole-
// file writes that never leave a half-written file, UTF-8 paths.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/scratch.h"

namespace {

using platform::closeFile;
using platform::fileExists;
using platform::FileNumber;
using platform::openSharedReadWrite;
using platform::readWholeFile;
using platform::writeWholeFile;
using platform::win32::FileHandle;
using platform::win32::toUtf8;
using platform::win32::toWide;

std::wstring wide(const std::string& utf8) { return toWide(utf8).value(); }

// A fresh folder under the temporary folder, with a Chinese name so that
// every test also goes through a path outside the ANSI code page's reach
// on a non-Chinese system.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dir_ = win32_test::tempFolder() + "vt_\xE8\xAF\x8D\xE8\xA1\xA8_" +  // 词表
           std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
    ASSERT_TRUE(CreateDirectoryW(wide(dir_).c_str(), nullptr));
  }
  void TearDown() override {
    for (const std::string& name : names()) DeleteFileW(wide(path(name)).c_str());
    RemoveDirectoryW(wide(dir_).c_str());
  }

  std::string path(const std::string& name) const { return dir_ + "\\" + name; }

  static void put(const std::string& file, const std::string& bytes) {
    FileHandle out(CreateFileW(wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(out.valid());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr));
  }
  // The file's bytes, read with full sharing so that no open blocks it.
  static std::string get(const std::string& file) {
    FileHandle in(CreateFileW(wide(file).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid()) return "<cannot open>";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    if (!ReadFile(in.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
      return "<cannot read>";
    }
    bytes.resize(got);
    return bytes;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(wide(dir_ + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return result;
    do {
      const std::string name = toUtf8(entry.cFileName);
      if (name != "." && name != "..") result.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return result;
  }
  // Another program's open of file: the access it wants, what it shares.
  static FileHandle openAs(const std::string& file, DWORD access, DWORD share) {
    return FileHandle(CreateFileW(wide(file).c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  std::string dir_;
};

TEST_F(FilesTest, SharedOpenCreatesMissingFileEmptyAndNeverTruncates) {
  const FileNumber created = openSharedReadWrite(path("word.txt"));
  EXPECT_NE(created, 0);
  EXPECT_TRUE(fileExists(path("word.txt")));
  EXPECT_EQ(get(path("word.txt")), "");
  closeFile(created);

  put(path("kept.txt"), "a\r\nb\r\n");
  const FileNumber existing = openSharedReadWrite(path("kept.txt"));
  EXPECT_NE(existing, 0);
  EXPECT_EQ(get(path("kept.txt")), "a\r\nb\r\n");
  closeFile(existing);

  const FileNumber again = openSharedReadWrite(path("word.txt"));
  EXPECT_GT(again, existing) << "numbers are never reused";
  closeFile(again);
  closeFile(again);   // no longer open: nothing happens
  closeFile(0);
  closeFile(12345);
}

TEST_F(FilesTest, WordFileHeldOpenRefusesExclusiveWriteAndReadUntilClosed) {
  const std::string word = path("word.txt");
  put(word, "old\r\n");
  const FileNumber held = openSharedReadWrite(word);
  ASSERT_NE(held, 0);

  // Full sharing: others may still open it for reading and writing.
  EXPECT_TRUE(openAs(word, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).valid());
  const FileNumber second = openSharedReadWrite(word);
  EXPECT_NE(second, 0);

  EXPECT_FALSE(writeWholeFile(word, "new\r\n"));
  EXPECT_EQ(readWholeFile(word).bytes, "");
  EXPECT_EQ(get(word), "old\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"word.txt"}) << "no temporary file left behind";

  closeFile(held);
  EXPECT_FALSE(writeWholeFile(word, "new\r\n")) << "the second open still holds it";
  closeFile(second);
  EXPECT_TRUE(writeWholeFile(word, "new\r\n"));
  EXPECT_EQ(readWholeFile(word).bytes, "new\r\n");
  EXPECT_TRUE(writeWholeFile(word, "newer\r\n")) << "a second save works the same way";
  EXPECT_EQ(get(word), "newer\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"word.txt"});
}

TEST_F(FilesTest, WriteReplacesTheWholeContentExactly) {
  const std::string file = path("list.txt");
  const std::string bytes("\xBB\xFA\xD0\xB5\r\nx\0y\r\n\x80", 12);
  EXPECT_TRUE(writeWholeFile(file, "a much longer old content\r\n"));
  EXPECT_TRUE(writeWholeFile(file, bytes));
  EXPECT_EQ(get(file), bytes);
  EXPECT_TRUE(writeWholeFile(file, ""));
  EXPECT_EQ(get(file), "");
  EXPECT_EQ(names(), std::vector<std::string>{"list.txt"});
}

TEST_F(FilesTest, WriteFailsWithoutTouchingTheFile) {
  const std::string file = path("list.txt");
  put(file, "kept");
  {
    // A reader that lets others only read: no writer may come in.
    FileHandle reader = openAs(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    EXPECT_FALSE(writeWholeFile(file, "lost"));
  }
  {
    // Even a holder that shares everything, deletion included: the write
    // allows no sharing at all.
    FileHandle holder = openAs(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(holder.valid());
    EXPECT_FALSE(writeWholeFile(file, "lost"));
  }
  EXPECT_EQ(get(file), "kept");

  CreateDirectoryW(wide(path("folder")).c_str(), nullptr);
  const struct {
    const char* label;
    std::string path;
  } rows[] = {
      {"empty path", ""},
      {"a directory", path("folder")},
      {"missing directory", path("missing\\list.txt")},
      {"device name", "NUL"},
      {"malformed UTF-8", dir_ + "\\\xE6\x9C.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_FALSE(writeWholeFile(row.path, "x"));
  }
  std::vector<std::string> left = names();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "list.txt"}));
  RemoveDirectoryW(wide(path("folder")).c_str());
}

TEST_F(FilesTest, ReadGivesAllBytesOrNothing) {
  const std::string file = path("list.txt");
  std::string big(300000, 'k');
  big[150000] = '\0';
  put(file, big);
  EXPECT_EQ(readWholeFile(file).bytes, big);
  {
    // Others reading at the same time is allowed.
    FileHandle reader = openAs(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(readWholeFile(file).bytes, big);
  }
  {
    // A writer that shares everything still holds write access.
    FileHandle writer = openAs(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.valid());
    EXPECT_EQ(readWholeFile(file).bytes, "");
  }
  CreateDirectoryW(wide(path("folder")).c_str(), nullptr);
  EXPECT_EQ(readWholeFile(path("missing.txt")).bytes, "");
  EXPECT_EQ(readWholeFile(path("folder")).bytes, "");
  EXPECT_EQ(readWholeFile("").bytes, "");
  RemoveDirectoryW(wide(path("folder")).c_str());
}

TEST_F(FilesTest, ChinesePathsWorkThroughEveryCall) {
  const std::string file = path("\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D.txt");  // 关键词.txt
  EXPECT_FALSE(fileExists(file));
  const FileNumber held = openSharedReadWrite(file);
  ASSERT_NE(held, 0);
  EXPECT_TRUE(fileExists(file));
  EXPECT_FALSE(writeWholeFile(file, "x"));
  closeFile(held);
  EXPECT_TRUE(writeWholeFile(file, "\xBB\xFA\xD0\xB5\r\n"));
  EXPECT_EQ(readWholeFile(file).bytes, "\xBB\xFA\xD0\xB5\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D.txt"});
}

TEST_F(FilesTest, FileExistsForAnyDirectoryEntry) {
  put(path("a.txt"), "");
  EXPECT_TRUE(fileExists(path("a.txt")));
  EXPECT_TRUE(fileExists(dir_));
  EXPECT_FALSE(fileExists(path("b.txt")));
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(fileExists(dir_ + "\\\xE6\x9C"));
}

TEST(ProgramDirectoryTest, IsTheFolderOfTheExecutableWithoutTrailingSeparator) {
  const std::string directory = platform::programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '\\');
  EXPECT_TRUE(fileExists(directory + "\\win32_tests.exe")) << directory;
  // Set by the test below for the copy of this program that it starts.
  wchar_t expected[4096];
  const DWORD length = GetEnvironmentVariableW(L"VT_EXPECTED_PROGRAM_DIRECTORY", expected, 4096);
  if (length > 0 && length < 4096) {
    EXPECT_EQ(directory, toUtf8(expected));
  }

  // It does not follow the current directory.
  wchar_t before[MAX_PATH + 1];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH + 1, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(wide(win32_test::tempFolder()).c_str()));
  EXPECT_EQ(platform::programDirectory(), directory);
  SetCurrentDirectoryW(before);
}

// A copy of this test program in a folder with a Chinese name runs the
// test above and finds that folder.
TEST(ProgramDirectoryTest, IsFoundInAFolderWithAChineseName) {
  if (GetEnvironmentVariableW(L"VT_EXPECTED_PROGRAM_DIRECTORY", nullptr, 0) > 0) {
    GTEST_SKIP() << "already the copy";
  }
  const std::string folder = win32_test::tempFolder() + "vt_\xE7\xA8\x8B\xE5\xBA\x8F_" +  // 程序
                             std::to_string(GetCurrentProcessId());
  const std::string copy = folder + "\\win32_tests.exe";
  wchar_t self[4096];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, 4096), 0u);
  ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(self, wide(copy).c_str(), TRUE));
  ASSERT_TRUE(SetEnvironmentVariableW(L"VT_EXPECTED_PROGRAM_DIRECTORY", wide(folder).c_str()));

  std::wstring command = L"\"" + wide(copy) +
                         L"\" --gtest_filter=ProgramDirectoryTest.IsTheFolder*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(L"VT_EXPECTED_PROGRAM_DIRECTORY", nullptr);
  DWORD exitCode = 1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  DeleteFileW(wide(copy).c_str());
  RemoveDirectoryW(wide(folder).c_str());
  ASSERT_TRUE(started);
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
