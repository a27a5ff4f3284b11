// Control identifiers of the native main window, one per control of the
// window's definition. Tests find the controls by them.
#pragma once

namespace platform::win32 {

enum ControlId : int {
  kButton1 = 101,  // 开始采集
  kButton2 = 102,  // 停止采集
  kButton3 = 103,  // 去重复
  kButton4 = 104,  // 保存
  kButton5 = 105,  // 导入
  kButton6 = 106,  // 导出
  kEdit1 = 201,    // must-contain filter
  kEdit2 = 202,    // KeywordList
  kEdit3 = 203,    // must-not-contain filter
  kEdit4 = 204,    // information text
  kLabel1 = 301,   // credit line, blue
  kLabel2 = 302,
  kLabel3 = 303,
  // Hidden labels that name the boxes without a visible one for screen
  // readers; each stands right before its box.
  kEdit2NameLabel = 304,
  kEdit4NameLabel = 305,
  kGroup1 = 401,   // 分组框1
};

// The window class of the main window, for finding it.
inline constexpr wchar_t kMainWindowClass[] = L"VantrelMainWindow";

}  // namespace platform::win32
