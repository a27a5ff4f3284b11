// Message boxes of the native window: information icon, the title
// "信息：", no owner window, task-modal, so every window of the thread is
// disabled until the box is closed. UI thread only.
#pragma once

#include <string_view>

#include "platform/window.h"

namespace platform::win32 {

// The title the boxes carry, for finding them.
inline constexpr wchar_t kMessageTitle[] = L"信息：";

// Shows the GBK message (up to its first NUL) and waits. True when OK was
// chosen; closing the box without a button counts as Cancel.
bool showMessageBox(std::string_view gbkMessage, MessageButtons buttons);

}  // namespace platform::win32
