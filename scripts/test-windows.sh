#!/usr/bin/env bash
# Builds the Windows executables (installing MinGW-w64, Wine, Xvfb and the
# Chinese locale when missing) and runs their tests under Wine through
# ctest, in the prefix $WINEPREFIX or build-windows/wine. The window tests
# get a private X server unless DISPLAY names one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh --tests
cd build-windows
run_tests=(ctest --output-on-failure -j"$(nproc)" --timeout 600)
if [[ -z "${DISPLAY:-}" ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run_tests[@]}"
else
  "${run_tests[@]}"
fi
