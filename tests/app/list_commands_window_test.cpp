// What only the Qt window shows of the list commands: Qt's own parts of
// their boxes. How the commands behave on this window is tested by the
// window suite (tests/listcmd, built for this window as
// listcmd_qt_window_tests).
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "listcmd/list_commands.h"
#include "platform/qt/ui_thread_qt.h"
#include "tests/app/modal_script.h"
#include "tests/support/qt_app.h"

namespace {

// Qt labels a box's buttons in the language of the system; these speak the
// window's language whatever the system's is.
TEST(ListCommandBoxes, ButtonsAreLabelledLikeTheWindow) {
  testsupport::ensureQtApp();
  platform::initUiThread();
  platform::WindowHandlers handlers;
  handlers.importList = listcmd::importList;
  app::MainWindow window(handlers);
  window.replaceBoxText(platform::Box::KeywordList, "a\r\n");
  auto* importButton = window.findChild<QPushButton*>(QString::fromUtf8("按钮5"));
  ASSERT_NE(importButton, nullptr);

  testsupport::ModalScript script;
  script.cancel().cancelDialog();
  script.run([importButton] { importButton->click(); });
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].okLabel, "确定");
  EXPECT_EQ(script.boxes[0].cancelLabel, "取消");
  EXPECT_EQ(window.boxText(platform::Box::KeywordList), "a\r\n");
}

}  // namespace
