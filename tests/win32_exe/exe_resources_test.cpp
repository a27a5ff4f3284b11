// vantrel.exe as Windows sees the file: the icon Explorer and the window
// show, the version information of its properties, and the manifest that
// picks Common Controls 6 and DPI awareness. Read from the built program,
// loaded as data.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The program's path as Windows names it; a Unix path (under Wine) lies on
// drive Z:.
std::wstring exePath() {
  const std::string path = VANTREL_EXE;
  // Each byte is widened by itself and slashes are turned around: /tmp/b/vantrel.exe becomes
  // Z:\tmp\b\vantrel.exe.
  std::wstring wide = path.starts_with('/') ? L"Z:" : L"";
  for (char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

class ExeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded as data and image resource, the program is mapped only for reading its resources:
    // none of its code runs.
    module = LoadLibraryExW(exePath().c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot load " << VANTREL_EXE << " as data: " << GetLastError();
  }
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }

  // A resource's bytes, empty when it is missing.
  std::vector<uint8_t> resource(const wchar_t* type, const wchar_t* name) const {
    // FindResourceW takes the name before the type, the opposite order to this helper's
    // parameters.
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    // The bytes are copied out of the mapped image, so the vector outlives the module.
    return {bytes, bytes + SizeofResource(module, found)};
  }

  HMODULE module = nullptr;
};

#pragma pack(push, 2)
// An entry of an RT_GROUP_ICON resource is 14 bytes. With natural alignment the struct would be
// padded to 16, so packing is 2.
struct GroupIconEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitsPerPixel;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ExeResources, IconHasEverySizeFrom16To256) {
  const std::vector<uint8_t> group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u) << "no icon group 1";
  // The group header is three WORDs (reserved, type, count). The count sits at offset 4 and the
  // entries begin at offset 6.
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  // Exact size: 5 entries make 6 + 5 × 14 = 76 bytes, and any byte too many or too few fails here.
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry entry;
    memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A width byte of 0 means 256, which does not fit in a BYTE.
    const int side = entry.width == 0 ? 256 : entry.width;
    SCOPED_TRACE(side);
    sizes.insert(side);
    EXPECT_EQ(entry.bitsPerPixel, 32);
    // Each entry names an RT_ICON resource by id, and that resource's size must match the entry's
    // byte count.
    EXPECT_EQ(resource(RT_ICON, MAKEINTRESOURCEW(entry.id)).size(), entry.bytes);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));

  // Each size loads as an icon of exactly that size, the small bitmaps and
  // the large PNG alike.
  for (int side : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(side);
    // LoadImageW takes the group entry nearest to side and scales it when none matches. Only the
    // resulting size is checked below.
    auto* icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    ASSERT_NE(info.hbmColor, nullptr);
    // GetIconInfo returns bitmaps that belong to the caller, so both are deleted below.
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, side);
    EXPECT_EQ(colour.bmHeight, side);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST_F(ExeResources, VersionInformationNamesTheProductAndItsVersion) {
  const std::wstring path = exePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information";
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts its second argument in the high word. Version 1.2.3 gives MS 0x00010002 and LS
  // 0x00030000, with the fourth part 0.
  const DWORD high = MAKELONG(VANTREL_VERSION_MINOR, VANTREL_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, VANTREL_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  // Translation lists pairs of language and code page, and the first pair picks the StringFileInfo
  // table to read.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, sizeof *translation);
  wchar_t table[32];
  // Eight lowercase hex digits: language 0x0409 with code page 1200 (0x04B0) gives
  // \StringFileInfo\040904b0\.
  swprintf(table, 32, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);

  const std::wstring version = std::to_wstring(VANTREL_VERSION_MAJOR) + L"." +
                               std::to_wstring(VANTREL_VERSION_MINOR) + L"." +
                               std::to_wstring(VANTREL_VERSION_PATCH);
  const struct {
    const wchar_t* name;
    std::wstring expected;
  } rows[] = {
      {L"ProductName", L"Vantrel"},
      {L"FileDescription", L"Vantrel 关键词采集器"},
      {L"FileVersion", version},
      {L"ProductVersion", version},
      {L"OriginalFilename", L"vantrel.exe"},
  };
  for (const auto& row : rows) {
    // The name is narrowed char by char for the trace; it is ASCII.
    SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), (std::wstring(table) + row.name).c_str(),
                               reinterpret_cast<void**>(&value), &length));
    // value points into block, which lives until the test ends.
    EXPECT_EQ(std::wstring(value), row.expected);
  }
}

// The manifest as the loader reads it: an activation context made from the
// program's resource 1 (which fails on a manifest it cannot parse).
class ExeManifest : public ExeResources {
 protected:
  void SetUp() override {
    ExeResources::SetUp();
    // Stops when the base SetUp failed, since there is then no module to read from.
    if (HasFatalFailure()) return;
    ASSERT_FALSE(resource(RT_MANIFEST, MAKEINTRESOURCEW(1)).empty()) << "no manifest";
    const std::wstring path = exePath();
    ACTCTXW request{};
    request.cbSize = sizeof request;
    // With this flag the context is built from resource 1 of lpSource rather than from a separate
    // manifest file.
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest was refused: " << GetLastError();
  }
  void TearDown() override {
    if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
    ExeResources::TearDown();
  }

  // A setting of the manifest's windowsSettings, in the namespace of the
  // Windows version that brought it.
  std::wstring setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    // Any failure, including a setting that is absent, gives "(none)". The value must fit in 128
    // wide characters.
    if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return L"(none)";
    return value;
  }

  HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_F(ExeManifest, AsksForPerMonitorDpiAwareness) {
  // Both forms are read: dpiAware "true/pm" in the older namespace, and the dpiAwareness list in
  // the newer one.
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2, PerMonitor");
}

std::wstring lowered(std::wstring text) {
  // Lower-cased so that the folder names searched for below match whatever their case in the path.
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring moduleFile(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  // On failure the path stays empty, and the searches below find nothing.
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

// The standard controls need no call into comctl32 (InitCommonControlsEx):
// under the manifest, making a BUTTON loads Common Controls 6 from the
// side-by-side store, and the button's window procedure is in it.
TEST_F(ExeManifest, GivesTheStandardControlsCommonControls6) {
  ULONG_PTR cookie = 0;
  // While the context is active, creating the window resolves the BUTTON class through the
  // manifest.
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  HWND button = CreateWindowExW(0, L"BUTTON", L"x", WS_POPUP | BS_PUSHBUTTON, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  HMODULE procedureModule = nullptr;
  if (button != nullptr) {
    // Finds the module that holds the window procedure's address without adding a reference that
    // FreeLibrary would have to drop.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(button, GWLP_WNDPROC)),
                       &procedureModule);
    DestroyWindow(button);
  }
  // Deactivated before any ASSERT can return, so a failure here cannot leave the context active
  // for later tests.
  DeactivateActCtx(0, cookie);

  ASSERT_NE(button, nullptr);
  ASSERT_NE(controls, nullptr) << "making a button did not load comctl32";
  const std::wstring path = lowered(moduleFile(controls));
  // The module must come from the side-by-side store, from the Common Controls assembly of version
  // 6.
  EXPECT_NE(path.find(L"\\winsxs\\"), std::wstring::npos) << moduleFile(controls);
  EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
      << moduleFile(controls);
  // The button's procedure must lie in that same module.
  EXPECT_EQ(procedureModule, controls) << moduleFile(procedureModule);
}

}  // namespace
