#!/usr/bin/env bash
# Builds the Windows program build-windows/vantrel.exe with MinGW-w64
# (posix threads) on Debian 12 or WSL, installing what is missing through
# apt-get (with sudo when not root). Every .exe is linked statically and
# may import only Windows' own DLLs; vantrel.exe is a stripped Release
# build under 4 MiB that names no folder of this machine. This script
# checks both.
#   scripts/build-windows.sh          the program
#   scripts/build-windows.sh --tests  also the Windows test executables, and
#                                     Wine with a Chinese locale to run them
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=false
[[ "${1:-}" == "--tests" ]] && with_tests=true

packages=(g++-mingw-w64-x86-64-posix cmake make)
if $with_tests; then
  packages+=(googletest wine wine64 locales fonts-wqy-microhei xvfb xauth)
fi

scripts/install-packages.sh "${packages[@]}"

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Under Wine the ANSI code page follows the Unix locale: zh_CN.UTF-8 gives
# 936 (GBK), as on a Chinese Windows, and lets Chinese file names through.
if $with_tests && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  if grep -q '^# *zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  else
    echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi

# One build type for the program and its tests: the end-to-end tests drive
# the very vantrel.exe that ships.
options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
         -DVANTREL_BUILD_TESTS="$($with_tests && echo ON || echo OFF)"
         -DVANTREL_BUILD_BENCH="$($with_tests && echo ON || echo OFF)" -DVANTREL_BUILD_FUZZ=OFF)
# The tests run in their own Wine prefix: $WINEPREFIX when set, else
# build-windows/wine.
[[ -n "${WINEPREFIX:-}" ]] && options+=(-DVANTREL_WINEPREFIX="$WINEPREFIX")
cmake -S . -B build-windows "${options[@]}" >/dev/null
cmake --build build-windows -j"$(nproc)"

# Every executable may import only DLLs that every Windows has.
system_dll='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|oleaut32|advapi32|wininet|msvcrt|ucrtbase|ws2_32|shlwapi|uxtheme|imm32|version|winmm|crypt32|secur32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for exe in build-windows/*.exe; do
  [[ -e "$exe" ]] || continue
  while read -r dll; do
    if ! grep -qiE "$system_dll" <<<"$dll"; then
      echo "$exe imports $dll, which is not a Windows system DLL" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done

# The program ships small and stripped, with no path of this machine inside.
exe=build-windows/vantrel.exe
size=$(stat -c %s "$exe")
if ((size >= 4 * 1024 * 1024)); then
  echo "$exe is $size bytes, not under 4 MiB" >&2
  status=1
fi
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then
  echo "$exe carries debug information" >&2
  status=1
fi
texts() {  # every text in the file, as bytes and as UTF-16
  x86_64-w64-mingw32-strings -a -e S "$1"
  x86_64-w64-mingw32-strings -a -e l "$1"
}
for dir in "$PWD" "$(pwd -P)"; do
  if texts "$exe" | grep -qF "$dir"; then
    echo "$exe names the build folder $dir:" >&2
    texts "$exe" | grep -F "$dir" | head -5 >&2
    status=1
  fi
done
((status == 0)) || exit 1

echo "Built $exe ($size bytes, stripped; imports only Windows system DLLs)"
