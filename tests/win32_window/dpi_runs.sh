#!/bin/sh
# Runs the window's layout tests once per DPI under Wine:
#   dpi_runs.sh WINE WINESERVER PREFIX TEST_EXE DPI...
# Wine takes the DPI from the prefix's registry (HKCU\Control Panel\Desktop,
# LogPixels) when a process starts, so each run sets it first. The runs
# share a prefix of their own, never the one the other tests run in at the
# same time. Output goes through a file: Wine's services outlive the runs
# and would hold ctest's pipe open.
set -u
wine=$1 server=$2 prefix=$3 exe=$4
shift 4
export WINEPREFIX="$prefix"
mkdir -p "$prefix"
log=$(mktemp)
trap '"$server" -k >/dev/null 2>&1; rm -f "$log"' EXIT
"$server" -p >/dev/null 2>&1 </dev/null
status=0
for dpi in "$@"; do
  echo "== $dpi DPI"
  if ! "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1 </dev/null; then
    echo "could not set LogPixels to $dpi"
    status=1
    continue
  fi
  VANTREL_TEST_DPI=$dpi "$wine" "$exe" --gtest_brief=1 \
    --gtest_filter='WindowTest.FrameIsFixed*:WindowTest.EveryControl*:WindowTest.ADpiChange*' \
    >"$log" 2>&1 </dev/null || status=1
  cat "$log"
done
exit $status
