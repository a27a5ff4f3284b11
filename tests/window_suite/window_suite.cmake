# The window suite: behaviour tests of the list commands written once
# against tests/window_suite/window_under_test.h and run on every window.
# Each test binary of the suite builds these sources together with one
# backend's fixture (tests/window_suite/<backend>_window.cpp).
#
# vt_window_suite_sources(<var>) sets <var> to the fixture's common part
# and every tests/listcmd/*_test.cpp that includes the fixture header: a
# test file there that uses the fixture runs on every window without
# further listing (a file that starts to use it later needs a CMake
# re-run, as any new file does).
function(vt_window_suite_sources out)
  file(GLOB candidates CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/listcmd/*_test.cpp)
  set(sources ${PROJECT_SOURCE_DIR}/tests/window_suite/window_under_test.cpp)
  foreach(file IN LISTS candidates)
    file(STRINGS ${file} uses REGEX "^#include \"tests/window_suite/window_under_test.h\"")
    if(uses)
      list(APPEND sources ${file})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The sources the in-memory window adds to listcmd_tests (which already
# builds every tests/listcmd/*_test.cpp).
set(VT_WINDOW_SUITE_MEMORY ${PROJECT_SOURCE_DIR}/tests/window_suite/window_under_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/window_suite/memory_window.cpp)

# Tests of the suite's binaries that run beside each other write the same
# word.txt in the program's directory: they take this lock.
set(VT_WORD_FILE_LOCK program_directory_word_txt)
