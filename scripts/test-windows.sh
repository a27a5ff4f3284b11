#!/usr/bin/env bash
# Builds the Windows executables (installing MinGW-w64, Wine and the
# Chinese locale when missing) and runs their tests under Wine through
# ctest, in the prefix $WINEPREFIX or build-windows/wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh --tests
cd build-windows
ctest --output-on-failure -j"$(nproc)" --timeout 600
