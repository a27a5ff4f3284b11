#include "platform/win32/message_box_win32.h"

#include <windows.h>

#include "platform/win32/window_text_win32.h"

namespace platform::win32 {

bool showMessageBox(std::string_view gbkMessage, MessageButtons buttons) {
  const UINT kind = buttons == MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK;
  // Closing an OK/Cancel box with the close button or Escape answers
  // IDCANCEL, so only IDOK counts as OK.
  return MessageBoxW(nullptr, gbkToWide(gbkMessage).c_str(), kMessageTitle,
                     kind | MB_ICONINFORMATION | MB_TASKMODAL) == IDOK;
}

}  // namespace platform::win32
