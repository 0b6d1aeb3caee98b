#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Windows layout tests with the display at another density, set as Wine's LogPixels,
# in a copy of the caller's prefix so the other tests keep 96 dots per inch.
# usage: at_dpi.sh DPI path/to/win32_tests.exe
set -euo pipefail
dpi=$1
tests=$(realpath "$2")
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wineserver -k 2>/dev/null || true
cp -a "${WINEPREFIX:?a Wine prefix}" "$work/prefix"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
wineserver -k
LUMETO_EXPECT_DPI=$dpi wine "$tests" --gtest_filter='LayoutFit.*:Win32Window.StartsInItalian*'
