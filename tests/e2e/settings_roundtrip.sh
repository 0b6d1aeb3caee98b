#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under a virtual display: type a length, press Exit, read the settings file;
# start again and see the stored length, language and place come back.
# usage: settings_roundtrip.sh path/to/lumeto
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
lumeto=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
use_scratch_settings

# First run: a length, then Exit.
start
type_length 95
press_exit
[ -f "$file" ] || fail "Exit wrote no settings file"
expect_stored '"Durata"=dword:0000005f'
expect_stored '"WndPosX"=dword:00000064'
expect_stored '"Lingua"="Italiano"'

# Move the window and switch the language in the file, as another run would have left them.
sed -i -e 's/^"WndPosX"=.*/"WndPosX"=dword:00000096/' -e 's/^"Lingua"=.*/"Lingua"="English"/' "$file"

start
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X" -eq 150 ] && [ "$Y" -eq 100 ] || fail "window at $X,$Y instead of 150,100"
press_exit
expect_stored '"Durata"=dword:0000005f'
expect_stored '"Lingua"="English"'
expect_stored '"WndPosX"=dword:00000096'
echo "settings round trip through the real window: ok"
