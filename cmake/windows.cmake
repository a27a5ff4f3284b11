# The Windows build: cross-compiled with MinGW-w64 on Debian (toolchain
# file cmake/mingw-w64.cmake, tests run under Wine), or configured natively
# in an MSYS2 MinGW shell. Included from the top-level CMakeLists.txt in
# place of the Linux build.
#
# It builds the neutral platform layer, the logic, the Windows backends
# (platform/win32, platform/wininet), their tests, and vantrel.exe.

# One self-contained .exe: libstdc++, libgcc and winpthread linked in, so
# that only Windows' own DLLs are imported.
if(MINGW)
  add_link_options(-static)
endif()
# Release at -O2, as the Linux build: GCC 12's -O3 (CMake's default for
# Release) gives false -Wrestrict and -Wmaybe-uninitialized warnings
# inside libstdc++'s string code.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# No path of the machine that built it inside a program: sources and
# generated files are named relative to their tree (__FILE__, debug
# information).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
                    $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>)

# The neutral platform layer and the logic, the same code as on Linux.
add_subdirectory(platform)
set(VANTREL_WINDOWS_LOGIC text fetch collect listcmd)
foreach(folder IN LISTS VANTREL_WINDOWS_LOGIC)
  add_subdirectory(${folder})
endforeach()

add_subdirectory(platform/win32)
add_subdirectory(platform/wininet)
include(platform/win32/window.cmake)
target_link_libraries(vt_window_win32 PUBLIC vt_platform)
# What an executable links besides the logic and its window.
set(VT_SYSTEM_BACKENDS vt_os_win32 vt_net_wininet)

# The composition root: the native window and the Windows system backends.
# WIN32: a GUI program, no console window.
add_executable(vantrel WIN32 app/exe/main_win32.cpp app/lifecycle.cpp app/window_handlers.cpp
               ${VT_WIN32_MANIFEST_RC} ${VT_WIN32_EXE_RC})
target_include_directories(vantrel PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vantrel PRIVATE vt_collect vt_listcmd vt_window_win32 ${VT_SYSTEM_BACKENDS})
# The program ships stripped: no symbols, no debug information.
target_link_options(vantrel PRIVATE -s)

if(VANTREL_BUILD_TESTS)
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    # Debian's googletest package ships the sources; built with the cross
    # compiler they give the same GTest:: targets as an installed package.
    set(VANTREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
    if(NOT EXISTS ${VANTREL_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest sources in ${VANTREL_GTEST_SOURCE_DIR} (apt-get install googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${VANTREL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)  # MSYS2: mingw-w64-x86_64-gtest
  endif()
  include(cmake/wine_tests.cmake)
  add_subdirectory(tests/win32)
  add_subdirectory(tests/win32_window)
  add_subdirectory(tests/wininet)
  add_subdirectory(tests/win32_exe)
endif()
if(VANTREL_BUILD_BENCH)
  add_subdirectory(bench/win32_window)
  add_subdirectory(bench/wininet)
endif()
