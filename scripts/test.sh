#!/usr/bin/env bash
# Sets up (packages, builds) and runs every test of both platforms: the
# Windows build with its tests under Wine first, then the Linux build's
# tests, whose end-to-end tests drive both build/vantrel and
# build-windows/vantrel.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
scripts/test-windows.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
