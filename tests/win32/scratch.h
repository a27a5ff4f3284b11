// The temporary folder of the test user, created when missing (a fresh
// Wine prefix may not have it yet). UTF-8, ends with a backslash.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace win32_test {

inline std::string tempFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return ".\\";
  CreateDirectoryW(temp, nullptr);  // already there: fine
  return platform::win32::toUtf8(temp);
}

}  // namespace win32_test
