// The files layer (platform/files.h) on whichever backend the test binary
// links: POSIX in platform_tests, Windows in win32_tests (under Wine).
// Share modes between our own opens, the whole-file write that never
// leaves a half-written file and waits out another program's brief hold,
// whole-file reads, names in Chinese, the program's directory and the
// paths the system shows. What the backends do differently on purpose is
// read from files_fixture::kBackend, one fact per difference.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/files_fixture.h"
#include "tests/support/common.h"

namespace {

namespace fs = std::filesystem;
using files_fixture::kBackend;
using platform::closeFile;
using platform::fileExists;
using platform::FileNumber;
using platform::openSharedReadWrite;
using platform::readWholeFile;
using platform::writeWholeFile;

// UTF-8 path texts to and from the standard library's paths, which take
// them as UTF-8 on every system only when given as char8_t.
fs::path native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Bytes as hexadecimal digits and back: a path handed to a child process
// through its environment, which is not UTF-8 everywhere.
std::string toHex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

const std::string kGbkLine = "\xBB\xFA\xD0\xB5\r\n";          // 机械 CR LF
const std::string kWordList = "\xE8\xAF\x8D\xE8\xA1\xA8";      // 词表
const std::string kKeywordTxt = "\xE5\x85\xB3\xE9\x94\xAE\xE8\xAF\x8D.txt";  // 关键词.txt

// A fresh folder with a Chinese name for each test, so that every call
// also goes through a name outside the ANSI code page of a Western
// Windows.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = utf8(scratch_.path()) + kBackend.separator + "vt_" + kWordList;
    ASSERT_TRUE(fs::create_directory(native(dir_)));
  }

  std::string path(const std::string& name) const { return dir_ + kBackend.separator + name; }

  static void put(const std::string& file, const std::string& bytes) {
    std::ofstream out(native(file), std::ios::binary);
    ASSERT_TRUE(out.is_open()) << file;
    out << bytes;
  }
  static std::string get(const std::string& file) {
    std::ifstream in(native(file), std::ios::binary);
    if (!in.is_open()) return "<cannot open>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The names in the test's folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(native(dir_))) {
      result.push_back(utf8(entry.path().filename()));
    }
    std::sort(result.begin(), result.end());
    return result;
  }
  void makeFolder(const std::string& name) const { ASSERT_TRUE(fs::create_directory(native(path(name)))); }

  testsupport::TempDir scratch_{"vt_files_"};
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
}

TEST_F(FilesTest, NumbersAreNonZeroNeverReusedAndCloseOfAnUnknownOneDoesNothing) {
  std::set<FileNumber> seen;
  for (int i = 0; i < 20; ++i) {
    const FileNumber n = openSharedReadWrite(path("f" + std::to_string(i % 3)));
    ASSERT_NE(n, 0);
    EXPECT_TRUE(seen.insert(n).second) << n;
    closeFile(n);
    closeFile(n);  // no longer open: nothing happens
  }
  closeFile(0);
  closeFile(-5);
  closeFile(987654321);
  EXPECT_TRUE(writeWholeFile(path("f0"), "ok")) << "every open was closed";
}

TEST_F(FilesTest, SharedOpenFailsOnBadPaths) {
  EXPECT_EQ(openSharedReadWrite(""), 0);
  EXPECT_EQ(openSharedReadWrite(dir_), 0);
  EXPECT_EQ(openSharedReadWrite(path("no") + kBackend.separator + "dir.txt"), 0);
}

// A file held open with full sharing and read-write access (word.txt from
// start-up) refuses an exclusive write and a read that shares only with
// readers until closed; another full-sharing open of it, ours or another
// program's, is allowed meanwhile.
TEST_F(FilesTest, HeldFileRefusesExclusiveWriteAndReadOnlySharingRead) {
  using namespace files_fixture;
  const std::string word = path("word.txt");
  put(word, "old\r\n");
  const FileNumber held = openSharedReadWrite(word);
  ASSERT_NE(held, 0);

  EXPECT_TRUE(openAsOtherProgram(word, kRead | kWrite, kRead | kWrite)->valid());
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

TEST_F(FilesTest, WriteWholeFileWritesExactlyTheBytes) {
  struct Row {
    const char* label;
    std::string before;  // empty: file missing
    std::string bytes;
  };
  const std::vector<Row> rows = {
      {"new file", "", kGbkLine},
      {"shorter over longer", "0123456789\r\n0123456789\r\n", "ab\r\n"},
      {"empty over content", "something", ""},
      {"NUL, bare LF, bare CR, 0x80 kept", "x", std::string("a\0b\nc\r\x80", 7)},
  };
  int i = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string file = path("w" + std::to_string(i++) + ".txt");
    if (!row.before.empty()) put(file, row.before);
    EXPECT_TRUE(writeWholeFile(file, row.bytes));
    EXPECT_EQ(get(file), row.bytes);
  }
  EXPECT_EQ(names().size(), rows.size()) << "no temporary file left behind";
}

TEST_F(FilesTest, WriteWholeFileRefusesBadTargetsAndLeavesThemAlone) {
  makeFolder("sub");
  put(path("locked.txt"), "kept");
  files_fixture::setReadOnly(path("locked.txt"), true);
  const std::string special = files_fixture::specialFile(dir_);
  struct Row {
    const char* label;
    std::string target;
    bool written;
  };
  const std::vector<Row> rows = {
      {"empty path", "", false},
      {"a folder", path("sub"), false},
      {"not a regular file", special, false},
      {"missing folder", path("none") + kBackend.separator + "x.txt", false},
      {"read-only file", path("locked.txt"), false},
      {"name that is not UTF-8", path("\xE6\x9C.txt"), kBackend.namesAreBytes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(writeWholeFile(row.target, "x"), row.written);
  }
  EXPECT_EQ(get(path("locked.txt")), "kept");
  files_fixture::setReadOnly(path("locked.txt"), false);
  std::vector<std::string> left = names();
  left.erase(std::remove(left.begin(), left.end(), "\xE6\x9C.txt"), left.end());
  left.erase(std::remove(left.begin(), left.end(), utf8(native(special).filename())), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"locked.txt", "sub"})) << "no temporary file left behind";
}

// Another program holding the file: where the system keeps share modes,
// a write waits a while for the hold to end and gives up, untouched,
// when it lasts; a read that lets others only read fails while it holds
// write access. Without system share modes another program's open never
// stands in the way.
TEST_F(FilesTest, AnotherProgramsHoldIsWaitedOutWhileBrief) {
  using namespace files_fixture;
  const std::string file = path("list.txt");
  struct Row {
    const char* label;
    unsigned access;
    unsigned share;
    bool writeRefused;  // while the hold lasts, where the system keeps share modes
    bool readRefused;
  };
  const std::vector<Row> rows = {
      {"a reader that lets others only read", kRead, kRead, true, false},
      {"a writer that shares everything", kWrite, kRead | kWrite | kDelete, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    put(file, "kept");
    const std::unique_ptr<OtherOpen> other = openAsOtherProgram(file, row.access, row.share);
    ASSERT_TRUE(other->valid());
    const bool refused = kBackend.systemShareModes;
    EXPECT_EQ(readWholeFile(file).bytes, refused && row.readRefused ? "" : "kept");
    EXPECT_EQ(writeWholeFile(file, "new"), !(refused && row.writeRefused));
    EXPECT_EQ(get(file), refused && row.writeRefused ? "kept" : "new");
  }
  EXPECT_EQ(names(), std::vector<std::string>{"list.txt"}) << "no temporary file left behind";

  // An exclusive hold (a virus scanner's) that ends after a moment.
  put(file, "old");
  std::promise<void> holding;
  std::thread holder([&] {
    const std::unique_ptr<OtherOpen> other = openAsOtherProgram(file, kRead, 0);
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  holding.get_future().wait();
  const bool written = writeWholeFile(file, "new");
  holder.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(get(file), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"list.txt"});
}

TEST_F(FilesTest, ReplacedFileKeepsItsPropertiesAndANewOneGetsTheDefaults) {
  put(path("old.txt"), "x");
  files_fixture::giveUnusualProperties(path("old.txt"));
  const std::string unusual = files_fixture::properties(path("old.txt"));
  ASSERT_TRUE(writeWholeFile(path("old.txt"), "y"));
  EXPECT_EQ(get(path("old.txt")), "y");
  EXPECT_EQ(files_fixture::properties(path("old.txt")), unusual);

  put(path("plain.txt"), "");
  const std::string defaults = files_fixture::properties(path("plain.txt"));
  EXPECT_NE(defaults, unusual);
  ASSERT_TRUE(writeWholeFile(path("new.txt"), "y"));
  EXPECT_EQ(files_fixture::properties(path("new.txt")), defaults);
}

TEST_F(FilesTest, WriteThroughSymbolicLinkKeepsTheLink) {
  if (!kBackend.symbolicLinks) GTEST_SKIP() << "no symbolic links for every user on " << kBackend.name;
  put(path("real.txt"), "old");
  fs::create_symlink(native(path("real.txt")), native(path("link.txt")));
  ASSERT_TRUE(writeWholeFile(path("link.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(native(path("link.txt"))));
  EXPECT_EQ(get(path("real.txt")), "new");
}

// A write that fails part-way (here: the file-size limit, which makes a
// write fail as a full disk would) must leave the previous content whole
// and no temporary file behind.
TEST_F(FilesTest, WriteFailingPartWayKeepsPreviousContent) {
  const std::string file = path("word.txt");
  put(file, "previous\r\n");
  bool written = true;
  {
    const std::shared_ptr<void> limit = files_fixture::limitFileSize(4096);
    if (!limit) GTEST_SKIP() << "no per-process file-size limit on " << kBackend.name;
    written = writeWholeFile(file, std::string(100000, 'k'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(get(file), "previous\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"word.txt"});
}

TEST_F(FilesTest, ReadWholeFileGivesAllBytesOrEmpty) {
  std::string big(3 * 65536 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  put(path("big"), big);
  EXPECT_EQ(readWholeFile(path("big")).bytes, big);
  {
    // Others reading at the same time is allowed.
    const auto reader = files_fixture::openAsOtherProgram(path("big"), files_fixture::kRead,
                                                          files_fixture::kRead);
    ASSERT_TRUE(reader->valid());
    EXPECT_EQ(readWholeFile(path("big")).bytes, big);
  }

  makeFolder("sub");
  put(path("empty"), "");
  put(path("huge"), "");
  ASSERT_TRUE(files_fixture::makeHuge(path("huge")));
  for (const std::string& p : {std::string(), path("missing"), path("sub"),
                               files_fixture::specialFile(dir_), path("empty"), path("huge")}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(readWholeFile(p).bytes, "");  // a pipe must not hang the read
  }
}

TEST_F(FilesTest, FileExistsSeesAnyDirectoryEntry) {
  put(path("f"), "");
  makeFolder("d");
  EXPECT_TRUE(fileExists(path("f")));
  EXPECT_TRUE(fileExists(path("d")));
  EXPECT_TRUE(fileExists(dir_));
  EXPECT_FALSE(fileExists(path("missing")));
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(fileExists(path("\xE6\x9C")));
  if (kBackend.symbolicLinks) {
    fs::create_symlink(native(path("nowhere")), native(path("dangling")));
    EXPECT_TRUE(fileExists(path("dangling"))) << "a link to nothing is an entry too";
  }
}

TEST_F(FilesTest, ChinesePathsWorkThroughEveryCall) {
  const std::string file = path(kKeywordTxt);
  EXPECT_FALSE(fileExists(file));
  const FileNumber held = openSharedReadWrite(file);
  ASSERT_NE(held, 0);
  EXPECT_TRUE(fileExists(file));
  EXPECT_FALSE(writeWholeFile(file, "x"));
  closeFile(held);
  EXPECT_TRUE(writeWholeFile(file, kGbkLine));
  EXPECT_EQ(readWholeFile(file).bytes, kGbkLine);
  EXPECT_EQ(names(), std::vector<std::string>{kKeywordTxt});
}

// The one place where a folder and a name meet; Windows shows a
// backslash (C:\...\word.txt), POSIX a slash.
TEST(JoinPathTest, UsesTheSystemsSeparatorOnce) {
  const std::string sep(1, kBackend.separator);
  EXPECT_EQ(platform::pathSeparator(), kBackend.separator);
  struct Row {
    std::string folder;
    std::string joined;
  };
  const std::vector<Row> rows = {
      {"app", "app" + sep + "word.txt"},
      {"a" + sep + kWordList, "a" + sep + kWordList + sep + "word.txt"},
      {"app" + sep, "app" + sep + "word.txt"},
      {"", sep + "word.txt"},  // the root, as programDirectory() names it
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(platform::joinPath(row.folder, "word.txt"), row.joined);
  }
}

// Set by the test below for the copy of this program that it starts, as
// hexadecimal UTF-8.
constexpr const char* kExpectedDirectory = "VT_EXPECTED_PROGRAM_DIRECTORY";

TEST(ProgramDirectoryTest, IsTheFolderOfTheExecutableAndBecomesTheCurrentOne) {
  const std::string directory = platform::programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), kBackend.separator);
  EXPECT_EQ(platform::joinPath(directory, utf8(native(files_fixture::thisProgram()).filename())),
            files_fixture::thisProgram());
  const char* expected = std::getenv(kExpectedDirectory);
  if (expected != nullptr) {
    EXPECT_EQ(directory, fromHex(expected));
  }

  // It does not follow the current directory, and is made the current one.
  const fs::path before = fs::current_path();
  fs::current_path(fs::temp_directory_path());
  EXPECT_EQ(platform::programDirectory(), directory);
  EXPECT_TRUE(platform::enterProgramDirectory());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), native(directory)))
      << utf8(fs::current_path());
  if (expected != nullptr) {
    EXPECT_EQ(utf8(fs::current_path()), fromHex(expected));
  }
  fs::current_path(before);
}

// A copy of this test program in a folder with a Chinese name runs the
// test above: it finds that folder and makes it the current directory.
TEST(ProgramDirectoryTest, IsFoundAndEnteredInAFolderWithAChineseName) {
  if (std::getenv(kExpectedDirectory) != nullptr) GTEST_SKIP() << "already the copy";
  const testsupport::TempDir scratch("vt_program_");
  ASSERT_FALSE(scratch.path().empty());
  const std::string folder =
      utf8(scratch.path()) + kBackend.separator + "\xE7\xA8\x8B\xE5\xBA\x8F";  // 程序
  ASSERT_TRUE(fs::create_directory(native(folder)));
  const fs::path self = native(files_fixture::thisProgram());
  const std::string copy = folder + kBackend.separator + utf8(self.filename());
  fs::copy_file(self, native(copy));
  fs::permissions(native(copy), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(files_fixture::runProgram(copy, "ProgramDirectoryTest.IsTheFolder*", kExpectedDirectory,
                                      toHex(folder)),
            0);
}

}  // namespace
