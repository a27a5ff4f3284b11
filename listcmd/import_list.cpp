// 按钮5 "导入": appends the text of a file the user chooses to the keyword
// list, after offering to clear the list first.
#include "listcmd/imported_text.h"
#include "listcmd/list_commands.h"
#include "listcmd/list_messages.h"
#include "platform/files.h"
#include "platform/window.h"

namespace listcmd {

void importList() {
  platform::setFileDialogKind(platform::FileDialogKind::Open);
  platform::setFileDialogFolder(platform::programDirectory());
  platform::setFileDialogFilter(kListFileFilter);
  if (!platform::readBoxText(platform::Box::KeywordList).empty() &&
      platform::showMessage(kClearQuestion, platform::MessageButtons::OkCancel)) {
    platform::replaceBoxText(platform::Box::KeywordList, "");
  }
  const std::optional<std::string> path = platform::showFileDialog();
  if (!path || !platform::fileExists(*path)) return;
  // The file's text as GBK, whatever Unicode form it came in, up to the
  // first NUL (the file's bytes let go of before the box takes it);
  // appended as it stands: no line break is put in front of it and its
  // line ends are not converted.
  const text::Text imported = importedTextToGbk(platform::readWholeFile(*path).view());
  platform::appendToBox(platform::Box::KeywordList, imported);
}

}  // namespace listcmd
