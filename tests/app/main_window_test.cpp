// The main window: its controls, its two button states, its handlers and
// the order of its lifecycle events.
#include "app/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/window_texts.h"
#include "platform/qt/keyword_box.h"
#include "platform/qt/ui_thread_qt.h"
#include "platform/ui_thread.h"
#include "platform/window.h"
#include "tests/support/qt_app.h"

namespace {

// Object names, captions and expected texts here are UTF-8 literals; QString::fromUtf8 turns them
// into the QString that findChild and the comparisons need.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The caption or text a control shows.
QString shownText(QWidget* widget) {
  // Each qobject_cast yields null for a widget of another kind, so the first match wins; a group
  // box shows its title. Any other kind, such as the keyword box or the plain text edit, yields an
  // empty string, which is why their table rows carry nullptr text.
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

// Records the handlers' calls in order.
struct Recorder {
  // The handlers' names in call order; tests compare the whole vector, so order and repeats both
  // count.
  std::vector<std::string> calls;
  // The lambda captures this, so the Recorder must outlive the window. In MainWindowTest the
  // recorder is declared before the window and is destroyed after it, so shuttingDown and
  // destroying still have somewhere to record.
  std::function<void()> note(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
  // One recording handler per name, so lifecycle events and button clicks land in a single ordered
  // list.
  platform::WindowHandlers handlers() {
    platform::WindowHandlers h;
    h.startCollection = note("start");
    h.stopCollection = note("stop");
    h.deduplicateList = note("dedup");
    h.saveList = note("save");
    h.importList = note("import");
    h.exportList = note("export");
    h.created = note("created");
    h.shuttingDown = note("shuttingDown");
    h.destroying = note("destroying");
    return h;
  }
};

// Records the order in which watched widgets change their enabled state.
class EnabledChanges : public QObject {
 public:
  std::vector<std::string> changes;
  // Qt calls this for every event of each widget the filter is installed on. EnabledChange comes
  // after the state has changed, so isEnabled() already gives the new value, noted as + or -.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      const auto* widget = static_cast<QWidget*>(watched);
      changes.push_back(watched->objectName().toStdString() + (widget->isEnabled() ? "+" : "-"));
    }
    // Returning false passes the event on to the widget; the filter only watches.
    return false;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  // A QWidget needs a QApplication first. The window's construction fires created, so every
  // fixture test's calls begin with "created".
  void SetUp() override {
    testsupport::ensureQtApp();
    window = std::make_unique<app::MainWindow>(recorder.handlers());
  }
  void TearDown() override {
    // Destroying the window fires shuttingDown and destroying into the recorder, which is still
    // alive at this point.
    window.reset();
    platform::initUiThread();  // the window closed the calls; reopen them
  }
  template <typename T>
  T* control(const char* name) {
    // findChild searches every descendant by object name, so controls inside the group box are
    // found too; it yields null when none matches.
    return window->findChild<T*>(u(name));
  }
  Recorder recorder;
  std::unique_ptr<app::MainWindow> window;
};

TEST_F(MainWindowTest, EveryControlHasItsKindPlaceSizeAndText) {
  struct Row {
    const char* name;
    const char* kind;
    const char* parent;  // object name of the parent widget
    QRect place;
    const char* text;    // caption or initial text; nullptr: not checked here
  };
  // place is geometry relative to the parent, so the rows under 分组框1 use the group box's
  // coordinates, not the window's.
  const Row rows[] = {
      {"按钮1", "QPushButton", "MainWindow", {14, 14, 72, 24}, "开始采集"},
      {"按钮2", "QPushButton", "MainWindow", {96, 14, 72, 24}, "停止采集"},
      {"按钮3", "QPushButton", "MainWindow", {178, 14, 72, 24}, "去重复"},
      {"按钮4", "QPushButton", "MainWindow", {260, 14, 72, 24}, "保存"},
      {"按钮5", "QPushButton", "MainWindow", {342, 14, 72, 24}, "导入"},
      {"按钮6", "QPushButton", "MainWindow", {424, 14, 72, 24}, "导出"},
      {"编辑框2", "platform::KeywordBox", "MainWindow", {10, 47, 488, 281}, nullptr},
      {"分组框1", "QGroupBox", "MainWindow", {504, 8, 168, 320}, "过滤条件"},
      {"标签2", "QLabel", "分组框1", {11, 17, 133, 23}, "关键词必须包含：(优先)"},
      {"编辑框1", "QLineEdit", "分组框1", {11, 43, 141, 20}, ""},
      {"标签3", "QLabel", "分组框1", {11, 71, 109, 23}, "关键词不得包含："},
      {"编辑框3", "QLineEdit", "分组框1", {11, 97, 141, 20}, ""},
      {"编辑框4", "QPlainTextEdit", "分组框1", {11, 128, 142, 176}, nullptr},
      {"标签1", "QLabel", "MainWindow", {9, 332, 663, 19}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* widget = control<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);
    // The KeywordBox row also passes when dynamic_cast finds that type, whatever class name its
    // meta-object reports to inherits().
    EXPECT_TRUE(widget->inherits(row.kind) ||
                (std::string(row.kind) == "platform::KeywordBox" &&
                 dynamic_cast<platform::KeywordBox*>(widget) != nullptr));
    // parentWidget is the direct parent, so this checks the nesting; for example, 标签2 must sit in
    // 分组框1 and not directly in the window.
    EXPECT_EQ(widget->parentWidget()->objectName(), u(row.parent));
    EXPECT_EQ(widget->geometry(), row.place);
    if (row.text == nullptr) continue;
    EXPECT_EQ(shownText(widget), u(row.text));
  }
}

TEST_F(MainWindowTest, WindowIsFixedCentredAndCaptioned) {
  EXPECT_EQ(window->windowTitle(), u("Vantrel"));
  // Equal minimum and maximum fix the size at 676 by 351.
  EXPECT_EQ(window->minimumSize(), QSize(676, 351));
  EXPECT_EQ(window->maximumSize(), QSize(676, 351));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  const QRect area = window->screen()->availableGeometry();
  // The expected position centres a 684 by 385 rectangle in the available area. On a 1920 by 1080
  // area at 0,0 that is ((1920-684)/2, (1080-385)/2) = (618, 347) with integer division.
  EXPECT_EQ(window->pos(), QPoint(area.x() + (area.width() - 684) / 2,
                                  area.y() + (area.height() - 385) / 2));
}

TEST_F(MainWindowTest, WindowCarriesTheProgramIconInEverySize) {
  const QIcon icon = window->windowIcon();
  std::vector<int> sides;
  // Each size must be square; the vector comparison then fixes the exact set of sides and their
  // order.
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sides.push_back(size.width());
  }
  EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));
  EXPECT_EQ(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
}

// What assistive technology is told about each control (the AT-SPI test
// in tests/accessibility reads the same over the accessibility bus).
TEST_F(MainWindowTest, ScreenReadersNameEveryControl) {
  struct Row {
    const char* control;
    QAccessible::Role role;
    const char* name;
    const char* label;  // the label that names it, or nullptr
  };
  const Row rows[] = {
      {"按钮1", QAccessible::Button, "开始采集", nullptr},
      {"按钮2", QAccessible::Button, "停止采集", nullptr},
      {"按钮3", QAccessible::Button, "去重复", nullptr},
      {"按钮4", QAccessible::Button, "保存", nullptr},
      {"按钮5", QAccessible::Button, "导入", nullptr},
      {"按钮6", QAccessible::Button, "导出", nullptr},
      {"编辑框2", QAccessible::EditableText, app::kKeywordListName, nullptr},
      {"编辑框1", QAccessible::EditableText, app::kMustContainCaption, "标签2"},
      {"编辑框3", QAccessible::EditableText, app::kMustNotContainCaption, "标签3"},
      {"编辑框4", QAccessible::EditableText, app::kInformationName, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    QWidget* widget = control<QWidget>(row.control);
    // The interface is null when Qt gives the widget no accessible object, so the assertion stops
    // before role checks run on it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), row.role);
    EXPECT_EQ(accessible->text(QAccessible::Name), u(row.name));
    if (row.label == nullptr) continue;
    // Labelled by its label first (then by the group box around it).
    EXPECT_EQ(control<QLabel>(row.label)->buddy(), widget);
    // Objects that label this control; the buddy QLabel must come first, ahead of the group box
    // around it.
    const auto labels = accessible->relations(QAccessible::Label);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().first->object(), control<QLabel>(row.label));
  }
}

TEST_F(MainWindowTest, InformationAndCreditTextsLookAsIntended) {
  auto* info = control<QPlainTextEdit>("编辑框4");
  EXPECT_TRUE(info->isReadOnly());
  EXPECT_EQ(info->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(info->toPlainText().contains("word.txt"));
  // At least three newlines, so the text spans at least four lines.
  EXPECT_GE(info->toPlainText().count('\n'), 3);
  auto* credit = control<QLabel>("标签1");
  EXPECT_FALSE(credit->text().isEmpty());
  EXPECT_EQ(credit->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(MainWindowTest, StartsIdleWithEmptyFiltersAndTheSeedLine) {
  // Only 按钮2 starts disabled: the idle state leaves Stop off and every other button on.
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "按钮" + std::to_string(i);
    EXPECT_EQ(control<QPushButton>(name.c_str())->isEnabled(), i != 2);
  }
  EXPECT_EQ(platform::readBoxText(platform::Box::MustContain), "");
  EXPECT_EQ(platform::readBoxText(platform::Box::MustNotContain), "");
  // readBoxText returns bytes, not a QString, so the seed line is compared byte for byte.
  EXPECT_EQ(platform::readBoxText(platform::Box::KeywordList), "\xBB\xFA\xD0\xB5\r\n");
  // Building the window fires only created and calls no button handler.
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"created"});
}

TEST_F(MainWindowTest, StatesSwitchButtonByButtonInOrder) {
  EnabledChanges watcher;
  for (int i = 1; i <= 6; ++i) {
    control<QPushButton>(("按钮" + std::to_string(i)).c_str())->installEventFilter(&watcher);
  }
  // The watcher records changes in the order they happen, so this checks that the buttons switch
  // one by one in number order.
  platform::setWindowState(platform::WindowState::Collecting);
  EXPECT_EQ(watcher.changes, (std::vector<std::string>{"按钮1-", "按钮2+", "按钮3-", "按钮4-",
                                                        "按钮5-", "按钮6-"}));
  watcher.changes.clear();
  platform::setWindowState(platform::WindowState::Idle);
  EXPECT_EQ(watcher.changes, (std::vector<std::string>{"按钮1+", "按钮2-", "按钮3+", "按钮4+",
                                                        "按钮5+", "按钮6+"}));
  // The text boxes are never disabled.
  platform::setWindowState(platform::WindowState::Collecting);
  for (const char* name : {"编辑框1", "编辑框2", "编辑框3"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(control<QWidget>(name)->isEnabled());
  }
}

TEST_F(MainWindowTest, ButtonsCallTheirHandlers) {
  // Stop is enabled only while collecting; click() on a disabled button does nothing, so the state
  // must be switched before the click and back to Idle after it.
  platform::setWindowState(platform::WindowState::Collecting);
  control<QPushButton>("按钮2")->click();
  platform::setWindowState(platform::WindowState::Idle);
  for (const char* name : {"按钮1", "按钮3", "按钮4", "按钮5", "按钮6"}) {
    control<QPushButton>(name)->click();
  }
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"created", "stop", "start", "dedup",
                                                       "save", "import", "export"}));
}

// As in a Windows dialog: Space and Enter press the focused button; a
// disabled button stays silent.
TEST_F(MainWindowTest, SpaceAndEnterPressTheFocusedButton) {
  auto press = [](QWidget* target, int key) {
    // sendEvent delivers the event straight to the button without going through focus. Both press
    // and release are sent, so whichever one the button acts on, each key yields exactly one save.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
  };
  auto* save = control<QPushButton>("按钮4");
  press(save, Qt::Key_Space);
  press(save, Qt::Key_Return);
  press(save, Qt::Key_Enter);
  // A disabled button ignores the keys, so no "stop" may appear.
  press(control<QPushButton>("按钮2"), Qt::Key_Return);  // Stop: disabled while idle
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"created", "save", "save", "save"}));
}

TEST_F(MainWindowTest, ShellOperationsReachTheBoxesFromAWorker) {
  std::atomic<bool> done{false};
  text::Text seen;
  std::thread worker([&] {
    platform::replaceBoxText(platform::Box::MustContain, "\xBB\xFA");
    platform::appendToBox(platform::Box::KeywordList, "abc\r\n");
    platform::setWindowState(platform::WindowState::Collecting);
    seen = platform::readBoxText(platform::Box::KeywordList);
    done = true;
  });
  // The worker's shell calls are carried to the UI thread, which runs them only while this thread
  // pumps events, so the join comes after done is set, not before.
  EXPECT_TRUE(testsupport::pumpEventsUntil(5000, [&] { return done.load(); }));
  worker.join();
  // seen includes the appended line, so the worker's calls took effect in the order it made them.
  EXPECT_EQ(seen, "\xBB\xFA\xD0\xB5\r\nabc\r\n");
  EXPECT_EQ(control<QLineEdit>("编辑框1")->text(), u("机"));
  EXPECT_FALSE(control<QPushButton>("按钮1")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("按钮2")->isEnabled());
}

TEST_F(MainWindowTest, AppendGoesToTheEndDespiteASelection) {
  auto* box = control<platform::KeywordBox>("编辑框2");
  // Leaves anchor 0 and caret 2 selected before the append; afterwards both anchor and caret must
  // sit at the document length.
  box->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0ul, 2l);
  platform::appendToBox(platform::Box::KeywordList, "x\r\n");
  EXPECT_EQ(platform::readBoxText(platform::Box::KeywordList), "\xBB\xFA\xD0\xB5\r\nx\r\n");
  const long length = box->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  EXPECT_EQ(box->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), length);
  EXPECT_EQ(box->SendScintilla(QsciScintillaBase::SCI_GETANCHOR), length);
}

TEST_F(MainWindowTest, DestructionClosesWorkerCallsBeforeItsDestroyingEvent) {
  // Starts true, so a pass shows that runOnUiThread actually returned false.
  bool workerCallRan = true;
  recorder.calls.clear();
  platform::WindowHandlers handlers = recorder.handlers();
  handlers.destroying = [&] {
    recorder.calls.push_back("destroying");
    // The UI thread is inside this handler while it joins the worker. The join only returns
    // because the closed calls make runOnUiThread return false at once instead of waiting for the
    // UI thread.
    std::thread worker([&] { workerCallRan = platform::runOnUiThread([] {}); });
    worker.join();
    // On the UI thread the shell operations find no window any more.
    EXPECT_EQ(platform::readBoxText(platform::Box::KeywordList), "");
  };
  window.reset();
  // The fixture's first window closed the calls when it was destroyed; they are reopened before a
  // window with these handlers is built.
  platform::initUiThread();
  window = std::make_unique<app::MainWindow>(handlers);
  // Drops "created", so only the two destruction events remain to compare.
  recorder.calls.clear();
  window.reset();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"shuttingDown", "destroying"}));
  EXPECT_FALSE(workerCallRan);
}

TEST(ShellWithoutWindow, OperationsDoNothingAndReadEmpty) {
  testsupport::ensureQtApp();
  // No window exists in this test, so reads give an empty string and writes and state changes are
  // dropped.
  EXPECT_EQ(platform::readBoxText(platform::Box::KeywordList), "");
  platform::appendToBox(platform::Box::KeywordList, "x");
  platform::replaceBoxText(platform::Box::MustContain, "x");
  platform::setWindowState(platform::WindowState::Collecting);
  platform::processPendingEvents();
  std::atomic<bool> done{false};
  // The read from a worker must also come back empty; the main thread pumps events meanwhile in
  // case the call is carried to it.
  std::thread worker([&] {
    EXPECT_EQ(platform::readBoxText(platform::Box::MustNotContain), "");
    done = true;
  });
  EXPECT_TRUE(testsupport::pumpEventsUntil(5000, [&] { return done.load(); }));
  worker.join();
}

}  // namespace
