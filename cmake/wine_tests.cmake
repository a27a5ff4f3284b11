# Running the Windows test executables: natively under MSYS2, or under
# Wine when cross-compiling (CMAKE_CROSSCOMPILING_EMULATOR, set by the
# toolchain file). vt_add_windows_test(target) adds one ctest test per
# test executable.
#
# Under Wine, every test needs the fixture "wine": it starts a persistent
# wineserver in the test prefix and runs one warm-up command, and stops the
# server after the last test. Without it each start pays for the Wine
# services again and ctest waits for them to let go of the output pipe.
# The prefix and the locale are set per test: LANG=zh_CN.UTF-8 makes the
# ANSI code page 936, as on a Chinese Windows.

set(VANTREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the tests run in")
set(VANTREL_TEST_LANG "zh_CN.UTF-8" CACHE STRING "Unix locale of the tests under Wine")

# A toolchain file that names no emulator gets Wine's loader (Debian 12
# has no wine64 on PATH; it lives in /usr/lib/wine).
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VANTREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(VANTREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE})
  endif()
endif()

set(_vt_under_wine FALSE)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(_vt_under_wine TRUE)
  find_program(VANTREL_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine REQUIRED)
  set(VANTREL_WINE_ENV "WINEPREFIX=${VANTREL_WINEPREFIX};WINEDEBUG=-all;LANG=${VANTREL_TEST_LANG};LC_ALL=")
  # Output of the server and of the services the warm-up starts goes to
  # /dev/null: they outlive this step and must not hold ctest's pipe. A
  # server already running for the prefix makes -p fail; the warm-up
  # decides.
  add_test(NAME wine_start COMMAND sh -c
    "'${VANTREL_WINESERVER}' -p >/dev/null 2>&1 </dev/null; \
     '${CMAKE_CROSSCOMPILING_EMULATOR}' cmd /c exit >/dev/null 2>&1 </dev/null")
  add_test(NAME wine_stop COMMAND sh -c "'${VANTREL_WINESERVER}' -k; exit 0")
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${VANTREL_WINE_ENV}"
                       TIMEOUT 300)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${VANTREL_WINE_ENV}")
endif()

function(vt_add_windows_test target)
  # add_test puts the emulator in front of a target's executable itself.
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  if(_vt_under_wine)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine
                         ENVIRONMENT "${VANTREL_WINE_ENV}")
  endif()
endfunction()
