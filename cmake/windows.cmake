# The Windows build: cross-compiled with MinGW-w64 on Debian (toolchain
# file cmake/mingw-w64.cmake, tests run under Wine), or configured natively
# in an MSYS2 MinGW shell. Included from the top-level CMakeLists.txt.
#
# What it builds: the Windows operating-system backend (platform/win32),
# every logic folder that is free of Qt, libcurl and iconv, their tests,
# and vantrel.exe once app/win32 exists.

# One self-contained .exe: libstdc++, libgcc and winpthread linked in, so
# that only Windows' own DLLs are imported.
if(MINGW)
  add_link_options(-static)
endif()

add_subdirectory(platform/win32)

# A logic folder is built for Windows only once its code no longer reaches
# for the Linux stand-ins (Qt, libcurl, iconv) and every vt_ library it
# links has been built for Windows before it.
function(vt_windows_portable_folder folder out)
  file(GLOB _files ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h
       ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT _files)
    return()
  endif()
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _hits REGEX "#include <(Q|curl/|iconv\\.h)|Qt6::|CURL::|QSCINTILLA")
    if(_hits)
      message(STATUS "Windows: ${folder}/ skipped, ${_file} still uses a Linux-only library")
      return()
    endif()
  endforeach()
  file(READ ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt _cmake)
  string(REGEX MATCHALL "vt_[a-z0-9_]+" _libraries "${_cmake}")
  list(REMOVE_ITEM _libraries vt_${folder})
  foreach(_library IN LISTS _libraries)
    if(NOT TARGET ${_library})
      message(STATUS "Windows: ${folder}/ skipped, it links ${_library}, which has no Windows build")
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

set(VANTREL_WINDOWS_LOGIC "")
foreach(folder text fetch collect listcmd)
  vt_windows_portable_folder(${folder} _portable)
  if(_portable)
    add_subdirectory(${folder})
    list(APPEND VANTREL_WINDOWS_LOGIC ${folder})
  endif()
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/app/win32/CMakeLists.txt)
  add_subdirectory(app/win32)
endif()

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
endif()
