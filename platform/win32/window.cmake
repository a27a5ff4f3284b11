# The native window backend for Windows (MinGW-w64): the main window, its
# keyword list, message boxes, the file dialog and the calls onto the UI
# thread. Include this file from a Windows build; it defines
#   vt_window_win32        the library
#   VT_WIN32_MANIFEST_RC   the resource script with the DPI-aware manifest,
#                          to add to the sources of every executable that
#                          shows the window.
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

set(VT_WIN32_MANIFEST_RC ${_vt_win32_dir}/vantrel_win32.rc)
