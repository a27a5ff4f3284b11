// Importing the files other programs write: spreadsheets (UTF-16 with a
// mark, UTF-8 with a mark), Notepad (UTF-8, no mark), web tools (UTF-8
// with LF), and this program's own GBK, through the import button of every
// window (tests/window_suite/window_under_test.h). Whatever came in, the
// list holds GBK, and Export writes that GBK back without a mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/common.h"
#include "tests/window_suite/window_under_test.h"

namespace windowsuite {
namespace {

using namespace std::string_literals;

// The bytes of a UTF-16 text in either order, as a spreadsheet saves it.
std::string utf16(std::u16string_view units, bool bigEndian) {
  std::string out;
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}
std::string le(std::u16string_view units) { return utf16(units, false); }
std::string be(std::u16string_view units) { return utf16(units, true); }
std::string bytes(std::u8string_view utf8) { return std::string(utf8.begin(), utf8.end()); }

const std::string kMark8 = "\xEF\xBB\xBF";

// 机械 / SEO优化 / 北京 in GBK.
const std::string kJixie = "\xBB\xFA\xD0\xB5";
const std::string kSeoYouhua = "SEO\xD3\xC5\xBB\xAF";
const std::string kBeijing = "\xB1\xB1\xBE\xA9";
const std::string kList = kJixie + "\r\n" + kSeoYouhua + "\r\n" + kBeijing + "\r\n";

class ImportEncodingTest : public ListCommandsTest {
 protected:
  // Imports a file holding `content` into a list holding `before`,
  // keeping what is there (Cancel to the question), and returns the list.
  std::string importInto(const std::string& before, const std::string& content) {
    testsupport::writeFile(path("in.txt"), content);
    setList(before);
    if (!before.empty()) window().cancel();
    window().choose(path("in.txt"));
    const std::vector<std::string> asked = press(Command::Import);
    EXPECT_EQ(asked.size(), before.empty() ? 0u : 1u) << "asked only for a list with lines";
    return list();
  }
};

TEST_F(ImportEncodingTest, FilesOfOtherProgramsImportAsTheGbkList) {
  struct Row {
    const char* label;
    std::string file;
    std::string gbk;  // what the list gains
  };
  const std::vector<Row> rows = {
      // The six sample files.
      {"spreadsheet Unicode text: UTF-16 LE, mark", le(u"\uFEFF机械\r\nSEO优化\r\n北京\r\n"), kList},
      {"UTF-16 BE, mark", be(u"\uFEFF机械\r\nSEO优化\r\n北京\r\n"), kList},
      {"spreadsheet CSV UTF-8: mark", kMark8 + bytes(u8"机械\r\nSEO优化\r\n北京\r\n"), kList},
      {"Notepad: UTF-8, no mark", bytes(u8"机械\r\nSEO优化\r\n北京\r\n"), kList},
      {"this program's own: GBK", kList, kList},
      {"ASCII", "seo\r\nkeyword tool\r\n", "seo\r\nkeyword tool\r\n"},
      // Line ends stay as they are.
      {"web export: UTF-8 with LF", bytes(u8"机械\nSEO优化\n"), kJixie + "\n" + kSeoYouhua + "\n"},
      {"UTF-16 LE with LF, no line end at the end", le(u"\uFEFF机械\n北京"), kJixie + "\n" + kBeijing},
      // Characters GBK lacks become one "?" each: Hangul, an emoji (a
      // surrogate pair in UTF-16), A with grave (no look-alike A), a
      // private-use character (code page 936 would give a user-defined
      // pair). The euro sign and the full-width space are GBK's own.
      {"UTF-8: characters GBK lacks", bytes(u8"가😀À\uE000机\r\n"), "????\xBB\xFA\r\n"},
      {"UTF-16 LE: characters GBK lacks", le(u"\uFEFF가😀À\uE000机\r\n"), "????\xBB\xFA\r\n"},
      {"euro sign, full-width space", bytes(u8"€\u3000x"), "\x80\xA1\xA1x"},
      // Nothing to import.
      {"empty file", "", ""},
      {"UTF-8 mark alone", kMark8, ""},
      {"UTF-16 LE mark alone", "\xFF\xFE", ""},
      {"UTF-16 BE mark alone", "\xFE\xFF", ""},
      // Files that are not what they start as.
      {"UTF-16 LE of odd length: the last byte is one ?", le(u"\uFEFFab") + "c", "ab?"},
      {"UTF-16 LE, a lone surrogate", le(u"\uFEFFa") + "\x3D\xD8" + le(u"b"), "a?b"},
      {"UTF-8 mark, then a bad byte: read as UTF-8", kMark8 + bytes(u8"机\r\n") + "\xFF" + "a",
       "\xBB\xFA\r\n?a"},
      {"no mark, UTF-8 start, then a bad byte: as it stands",
       bytes(u8"机械\r\n") + "\xBB\xFA",
       bytes(u8"机械\r\n") + "\xBB\xFA"},
      {"Latin-1: as it stands", "caf\xE9\r\n", "caf\xE9\r\n"},
      // The first NUL of the converted text ends the import.
      {"UTF-16 LE with a NUL character", le(u"\uFEFFab"s + u'\0' + u"cd"), "ab"},
      {"UTF-8 with a NUL byte", bytes(u8"机") + "\0x"s, "\xBB\xFA"},
      {"GBK with a NUL byte", kJixie + "\0x"s, kJixie},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(importInto("", row.file), row.gbk) << "into an empty list";
    EXPECT_EQ(importInto("a\r\nb", row.file), "a\r\nb" + row.gbk)
        << "after the lines of a list, joined to its last line";
  }
}

// Export and Save write the list's bytes: an imported UTF-8 or UTF-16 file
// goes out as GBK, with no mark.
TEST_F(ImportEncodingTest, ExportWritesImportedUnicodeAsGbkWithoutMark) {
  const std::string out = path("out.txt");
  for (const std::string& file : {kMark8 + bytes(u8"机械\r\nSEO优化\r\n北京\r\n"),
                                  le(u"\uFEFF机械\r\nSEO优化\r\n北京\r\n")}) {
    ASSERT_EQ(importInto("", file), kList);
    window().choose(out).ok();
    press(Command::Export);
    EXPECT_EQ(testsupport::readFile(out), kList);
  }
}

}  // namespace
}  // namespace windowsuite
