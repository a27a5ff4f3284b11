// The in-memory list box of the logic's tests (platform/memory) against
// the shared list box suite: it must hold bytes as the real boxes do, or
// the logic's tests would pass on a box unlike the window's.
#include "platform/memory/memory_ui_thread.h"
#include "platform/memory/memory_window.h"
#include "tests/list_box/list_box_suite.h"

namespace {

class MemoryListBox {
 public:
  static constexpr list_box_suite::ListBoxTraits kTraits = list_box_suite::kMemory;
  static const char* missing() { return nullptr; }

  void set(std::string_view gbk) { window_.replaceBoxText(platform::Box::KeywordList, gbk); }
  void append(std::string_view gbk) { window_.appendToBox(platform::Box::KeywordList, gbk); }
  std::string text() { return window_.boxText(platform::Box::KeywordList); }
  void settle() {}

 private:
  bool uiThread_ = (platform::memory::initUiThread(), true);
  platform::memory::MemoryWindow window_;
};

}  // namespace

namespace list_box_suite {
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, ListBoxSuite, ::testing::Types<MemoryListBox>);
}  // namespace list_box_suite
