/*
 * Builds Vantrel's one Qt window and serves as its platform::Window. The constructor places every
 * control at fixed pixel positions, sets the Idle state, centres the window, installs it, and only
 * then calls the created handler. Each button click goes through call() to a handler passed in at
 * construction. The Window methods convert between the logic's GBK bytes and Qt's UTF-8 strings,
 * and the dialog methods forward to platform::qt. The destructor's order (shuttingDown, close UI
 * calls, uninstall, destroying) keeps workers away from controls that are about to be deleted.
 */
#include "app/main_window.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/window_texts.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/keyword_box.h"
#include "platform/qt/message_box.h"
#include "platform/qt/window_font.h"
#include "platform/ui_thread.h"
#include "text/gbk.h"

namespace app {
namespace {

using platform::Box;
using platform::WindowState;

QString fromUtf8(const char* utf8) { return QString::fromUtf8(utf8); }

// Only the bytes before the first NUL are shown. With no NUL, find returns npos and substr(0,
// npos) keeps everything, so "ab\0cd" shows "ab" and "abcd" shows "abcd".
QString gbkToQString(std::string_view gbk) {
  return QString::fromStdString(text::gbkToDisplay(gbk.substr(0, gbk.find('\0'))));
}

// Qt's text leaves as UTF-8 through toStdString, and displayToGbk turns that into the GBK the
// logic works in.
text::Text qStringToGbk(const QString& display) {
  return text::displayToGbk(display.toStdString());
}

QLabel* addLabel(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* label = new QLabel(fromUtf8(caption), parent);
  label->setObjectName(fromUtf8(name));
  label->setGeometry(place);
  return label;
}

// The program's icon in every size it is drawn in (compiled in).
QIcon programIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 256}) {
    // Each size comes from its own resource; side 24 becomes ":/icons/vantrel-24.png" registered
    // at 24 x 24.
    icon.addFile(QStringLiteral(":/icons/vantrel-%1.png").arg(side), QSize(side, side));
  }
  return icon;
}

QLineEdit* addLineEdit(QWidget* parent, const char* name, QRect place) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(fromUtf8(name));
  edit->setGeometry(place);
  edit->setFrame(true);
  // The colours are pinned in the widget's palette, so a dark style still draws the filter boxes
  // black on white.
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  edit->setPalette(palette);
  return edit;
}

QPlainTextEdit* addInformationBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(fromUtf8("编辑框4"));
  box->setGeometry(11, 128, 142, 176);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QPalette palette = box->palette();
  // The base takes the window colour, so the read-only note reads as part of the group rather than
  // as an input box.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  box->setPalette(palette);
  box->setPlainText(fromUtf8(kInformationText));
  // No label beside it: a screen reader says this name.
  box->setAccessibleName(fromUtf8(kInformationName));
  return box;
}

void call(const std::function<void()>& handler) {
  // An empty handler, such as those in a default WindowHandlers{}, is skipped; calling an empty
  // std::function would throw std::bad_function_call.
  if (handler) handler();
}

}  // namespace

MainWindow::MainWindow(platform::WindowHandlers handlers)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      handlers_(std::move(handlers)) {
  setObjectName("MainWindow");
  setWindowTitle(fromUtf8(kCaption));
  setWindowIcon(programIcon());
  setFont(platform::cjkFont());
  setFixedSize(kClientWidth, kClientHeight);

  // Must come before setWindowState below, which dereferences all six entries of buttons_.
  createButtons();
  keywordList_ = new platform::KeywordBox(this);
  keywordList_->setObjectName(fromUtf8("编辑框2"));
  keywordList_->setGeometry(10, 47, 488, 281);
  keywordList_->setGbkText(kInitialKeywordList);
  keywordList_->setAccessibleName(fromUtf8(kKeywordListName));
  createFilterGroup();

  QLabel* credit = addLabel(this, "标签1", kCreditText, QRect(9, 332, 663, 19));
  QPalette palette = credit->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  credit->setPalette(palette);

  setWindowState(WindowState::Idle);
  centreOnScreen();
  // Installed before created runs, so the created handler and whatever it starts reach this window
  // through platform/window.h.
  platform::installWindow(this);
  call(handlers_.created);
}

MainWindow::~MainWindow() {
  call(handlers_.shuttingDown);
  // From here on a worker's call onto the UI thread returns false unrun,
  // also one that is waiting now: nothing can reach the controls below.
  platform::closeUiCalls();
  platform::installWindow(nullptr);
  call(handlers_.destroying);
}

namespace {

// Enter and Return press a focused button, as they do in a Windows dialog
// (Qt does that only for a dialog's auto-default buttons, which some
// styles draw larger); Space presses it as usual.
class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only Return and Enter are taken. The event is consumed even on a disabled button, so the key
    // goes no further. The cast below holds because addButton installs this filter only on push
    // buttons.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* button = static_cast<QPushButton*>(watched);
    if (button->isEnabled()) button->click();
    return true;
  }
};

}  // namespace

QPushButton* MainWindow::addButton(const char* name, const char* caption, int x,
                                   const std::function<void()>& onClick) {
  auto* button = new QPushButton(fromUtf8(caption), this);
  button->setObjectName(fromUtf8(name));
  // All buttons sit at y 14 with a size of 72 x 24, and the callers step x by 82 (14, 96, 178,
  // ...).
  button->setGeometry(x, 14, 72, 24);
  button->setAutoDefault(false);
  // The filter is the button's child, so Qt deletes it with the button.
  button->installEventFilter(new EnterPressesButton(button));
  // The lambda captures its own copy of onClick, so the handler does not depend on handlers_
  // staying unchanged.
  connect(button, &QPushButton::clicked, this, [onClick] { call(onClick); });
  return button;
}

void MainWindow::createButtons() {
  // The index order matters: setWindowState treats index 1 as the Stop button.
  buttons_[0] = addButton("按钮1", "开始采集", 14, handlers_.startCollection);
  buttons_[1] = addButton("按钮2", "停止采集", 96, handlers_.stopCollection);
  buttons_[2] = addButton("按钮3", "去重复", 178, handlers_.deduplicateList);
  buttons_[3] = addButton("按钮4", "保存", 260, handlers_.saveList);
  buttons_[4] = addButton("按钮5", "导入", 342, handlers_.importList);
  buttons_[5] = addButton("按钮6", "导出", 424, handlers_.exportList);
}

void MainWindow::createFilterGroup() {
  auto* group = new QGroupBox(fromUtf8("过滤条件"), this);
  group->setObjectName(fromUtf8("分组框1"));
  group->setGeometry(504, 8, 168, 320);
  // Places inside the group box are relative to its top-left corner.
  // Each filter box is its label's buddy: a screen reader names the box
  // by the label's text, not by the group's caption.
  QLabel* mustContainLabel = addLabel(group, "标签2", kMustContainCaption, QRect(11, 17, 133, 23));
  mustContain_ = addLineEdit(group, "编辑框1", QRect(11, 43, 141, 20));
  mustContainLabel->setBuddy(mustContain_);
  QLabel* mustNotContainLabel = addLabel(group, "标签3", kMustNotContainCaption, QRect(11, 71, 109, 23));
  mustNotContain_ = addLineEdit(group, "编辑框3", QRect(11, 97, 141, 20));
  mustNotContainLabel->setBuddy(mustNotContain_);
  addInformationBox(group);
}

void MainWindow::centreOnScreen() {
  const QScreen* shown = screen();
  // With no screen yet, the window keeps the position Qt gave it.
  if (shown == nullptr) return;
  const QRect area = shown->availableGeometry();
  // Centre the outer frame: 4 px border on each side, 30 px caption.
  const int outerWidth = kClientWidth + 8;
  const int outerHeight = kClientHeight + 34;
  // On a 1920 x 1080 area at 0,0, the outer frame is 684 x 385, so the window moves to (618, 347);
  // integer division drops the half pixel.
  move(area.x() + (area.width() - outerWidth) / 2, area.y() + (area.height() - outerHeight) / 2);
}

text::Text MainWindow::boxText(Box box) {
  switch (box) {
    case Box::KeywordList: return keywordList_->gbkText();
    case Box::MustContain: return qStringToGbk(mustContain_->text());
    case Box::MustNotContain: return qStringToGbk(mustNotContain_->text());
  }
  // Reached only by a Box value outside the three cases, which gives empty text.
  return {};
}

void MainWindow::replaceBoxText(Box box, std::string_view gbk) {
  switch (box) {
    case Box::KeywordList: keywordList_->setGbkText(gbk); break;
    case Box::MustContain: mustContain_->setText(gbkToQString(gbk)); break;
    case Box::MustNotContain: mustNotContain_->setText(gbkToQString(gbk)); break;
  }
}

void MainWindow::appendToBox(Box box, std::string_view gbk) {
  if (box == Box::KeywordList) {
    keywordList_->appendGbk(gbk);
    return;
  }
  // Any box other than KeywordList and MustContain writes to mustNotContain_.
  QLineEdit* edit = box == Box::MustContain ? mustContain_ : mustNotContain_;
  edit->setText(edit->text() + gbkToQString(gbk));  // setText is not undoable
  // Moves the cursor to the end without selecting, so further typing continues after the appended
  // text.
  edit->end(false);
}

void MainWindow::setWindowState(WindowState state) {
  const bool idle = state == WindowState::Idle;
  // 按钮1 to 按钮6 in order: only Stop is the other way round.
  for (int i = 0; i < 6; ++i) buttons_[i]->setEnabled(i == 1 ? !idle : idle);
}

bool MainWindow::showMessage(std::string_view gbkMessage, platform::MessageButtons buttons) {
  // This method and the five below forward unchanged to platform::qt; the window itself keeps no
  // message or dialog state.
  return platform::qt::showMessageBox(gbkMessage, buttons);
}

void MainWindow::setFileDialogKind(platform::FileDialogKind kind) {
  platform::qt::setFileDialogKind(kind);
}

void MainWindow::setFileDialogFolder(const std::string& folder) {
  platform::qt::setFileDialogFolder(folder);
}

void MainWindow::setFileDialogFilter(std::string_view gbkFilter) {
  platform::qt::setFileDialogFilter(gbkFilter);
}

void MainWindow::setFileDialogDefaultExtension(std::string_view extension) {
  platform::qt::setFileDialogDefaultExtension(extension);
}

std::optional<std::string> MainWindow::showFileDialog() { return platform::qt::showFileDialog(); }

}  // namespace app
