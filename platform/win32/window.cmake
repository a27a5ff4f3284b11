# The native window backend for Windows (MinGW-w64): the main window, its
# keyword list, message boxes, the file dialog and the calls onto the UI
# thread. Include this file from a Windows build; it defines
#   vt_window_win32        the library
#   VT_WIN32_MANIFEST_RC   the resource script with the DPI-aware manifest,
#                          to add to the sources of every executable that
#                          shows the window
#   VT_WIN32_EXE_RC        the icon and version information of vantrel.exe
set(_vt_win32_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(_vt_root ${_vt_win32_dir}/../.. ABSOLUTE)

add_library(vt_window_win32 STATIC
  ${_vt_win32_dir}/file_dialog_win32.cpp
  ${_vt_win32_dir}/keyword_edit_win32.cpp
  ${_vt_win32_dir}/message_box_win32.cpp
  ${_vt_win32_dir}/ui_thread_win32.cpp
  ${_vt_win32_dir}/window_font_win32.cpp
  ${_vt_win32_dir}/window_text_win32.cpp
  ${_vt_win32_dir}/window_win32.cpp
)
target_include_directories(vt_window_win32 PUBLIC ${_vt_root})
target_compile_definitions(vt_window_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
# ole32: COM, for the accessible names of the boxes.
target_link_libraries(vt_window_win32 PUBLIC user32 gdi32 comdlg32 ole32)

# The manifest carries the project's version: filled in, it lands beside a
# copy of its resource script, which names it by a relative path. The copy
# also holds the manifest's hash, so that a changed manifest changes the
# script and every program that embeds it is linked anew.
configure_file(${_vt_win32_dir}/vantrel_win32.manifest
               ${CMAKE_BINARY_DIR}/win32_manifest/vantrel_win32.manifest @ONLY)
file(SHA256 ${CMAKE_BINARY_DIR}/win32_manifest/vantrel_win32.manifest VT_WIN32_MANIFEST_HASH)
configure_file(${_vt_win32_dir}/vantrel_win32.rc ${CMAKE_BINARY_DIR}/win32_manifest/vantrel_win32.rc
               @ONLY)
set(VT_WIN32_MANIFEST_RC ${CMAKE_BINARY_DIR}/win32_manifest/vantrel_win32.rc)
set(VT_WIN32_EXE_RC ${_vt_win32_dir}/vantrel_exe.rc)
set_source_files_properties(${VT_WIN32_EXE_RC} PROPERTIES
  COMPILE_DEFINITIONS "VANTREL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};VANTREL_VERSION_MINOR=${PROJECT_VERSION_MINOR};VANTREL_VERSION_PATCH=${PROJECT_VERSION_PATCH}"
  OBJECT_DEPENDS ${_vt_root}/app/icons/vantrel.ico)
