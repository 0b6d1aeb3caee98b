#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real Lumeto.exe under Wine in a virtual display, driven with xdotool as a user would, its
# settings read back from the registry with Wine's own reg tool.
# usage: wine_program.sh path/to/Lumeto.exe VERSION   (VERSION as shown, "1.503 beta";
#        WINEPREFIX: a prefix to use, made by the caller)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
exe=$(realpath "$1")
shown_version=$2
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEDEBUG=-all
# Wine's desktop belongs to the display its first program found: start afresh on this one.
wineserver -k 2>/dev/null || true
key='HKCU\software\Pardovi\Lumeto'

reg_clear() { wine reg delete "$key" /f >/dev/null 2>&1 || true; }
reg_set() { wine reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1; }
# Fails unless the key holds the value with exactly this type and data.
expect_value() {
    local line
    line=$(wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^ +$1 +" || true)
    line=$(echo "$line" | sed -E 's/^ +//; s/ +/ /g')
    [ "$line" = "$1 $2 $3" ] || { wine reg query "$key" >&2 || true; fail "expected '$1 $2 $3', the key holds '$line'"; }
}

start_exe() {
    wine "$exe" >"$work/out.log" 2>&1 &
    pid=$!
    wid=$(find_window '^Lumeto - Quivera$')
    sleep 1
}

# The client area's corner on the screen (Wine draws no frame without a window manager).
client_origin() { eval "$(xdotool getwindowgeometry --shell "$wid")"; }

exit_program() {
    click 312 218 # Exit, 272,208 81x21
    wait_exit
}

# 0. A real Windows program: its icon, version and manifest are in it, and it needs no DLL
#    beyond Windows' own.
resources=$(wrestool -l "$exe")
for type in '[type=icon ' '[type=group_icon ' '[type=version ' '--type=24 '; do
    grep -qF -- "$type" <<<"$resources" || fail "Lumeto.exe has no ${type//[^a-z0-9=]/} resource"
done
version=$(wrestool -x --raw --type=16 "$exe" | strings -el)
grep -qxF 'Copyright (C) 2026 The Lumeto developers' <<<"$version" || fail "Lumeto.exe's version names no copyright"
for field in FileVersion ProductVersion; do
    value=$(grep -A1 -xF "$field" <<<"$version" | sed -n 2p)
    [ "$value" = "$shown_version" ] || fail "Lumeto.exe's $field is '$value', not '$shown_version'"
done
# The same in four numbers, as Explorer shows them: 1.503 is 1.503.0.0.
numbers=$(wrestool -x --raw --type=16 "$exe" | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
at = data.index(struct.pack("<I", 0xFEEF04BD))
fms, fls, pms, pls = struct.unpack_from("<4I", data, at + 8)
print("%d.%d.%d.%d %d.%d.%d.%d" % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF, pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))')
four="${shown_version%% *}.0.0"
[ "$numbers" = "$four $four" ] || fail "Lumeto.exe's version numbers are '$numbers', not '$four $four'"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
    case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | ole32.dll | msvcrt.dll | api-ms-win-*) ;;
    *) fail "Lumeto.exe needs $dll" ;;
    esac
done

# 1. A first start: Italian, the default place and inputs; a whole session, then Exit.
reg_clear
start_exe
client_origin
[ "$X,$Y" = "103,122" ] || fail "the client area is at $X,$Y, not inside a frame at 100,100"
type_length 95
click 34 26           # the profile check box, 24,14: off, so the single and double pass modes work
click 34 144          # RadioButton10, 8,96 in the group box at 16,40
click 364 90          # the CD button, 352,80: the menu opens at the pointer
keys Down Down Down Down Return # 2 x 80 min.
click 340 58          # the audio list, 320,48: its list opens on 128
keys Down Down Down Down Return # 192
click 200 218         # the language list, 148,208: up from Italiano to English
keys Up Return
click 84 186          # the tuning button, 40,176
dialog=$(find_window '^Lumeto tuning \(experimental\)$')
click 140 74 "$dialog"  # the rate, 112,64
keys ctrl+a
type_text 950
click 108 122 "$dialog" # the size, 48,112
keys ctrl+a
type_text 734003200
click 52 150 "$dialog"  # Tune, 16,140
wait_gone '^Lumeto tuning \(experimental\)$'
click 84 186
dialog=$(find_window '^Lumeto tuning \(experimental\)$')
click 132 150 "$dialog" # Abort, 96,140
wait_gone '^Lumeto tuning \(experimental\)$'
exit_program
expect_value WndPosX REG_DWORD 0x64
expect_value WndPosY REG_DWORD 0x64
expect_value Durata REG_DWORD 0x5f
expect_value Audio REG_SZ 192
expect_value Dimensione REG_DWORD 0x578
expect_value Modalita REG_DWORD 0x8
expect_value Lingua REG_SZ English

# 2. The next start restores them: a moved place, and a length stored as a string is ignored.
reg_set WndPosX REG_DWORD 150
reg_set Durata REG_SZ 90
start_exe
client_origin
[ "$X,$Y" = "153,122" ] || fail "the client area is at $X,$Y, not inside a frame at the stored 150,100"
exit_program
expect_value WndPosX REG_DWORD 0x96
expect_value Durata REG_DWORD 0x0
expect_value Audio REG_SZ 192
expect_value Modalita REG_DWORD 0x8
expect_value Lingua REG_SZ English

# 3. A division error is reported and the program goes on: tuning with no length.
start_exe
click 84 186
dialog=$(find_window '^Lumeto tuning \(experimental\)$')
click 140 74 "$dialog"
keys ctrl+a
type_text 950
click 108 122 "$dialog"
keys ctrl+a
type_text 734003200
click 52 150 "$dialog"
box=$(find_window '^Lumeto$')
keys Return
wait_gone '^Lumeto$'
xdotool search --all --onlyvisible --pid "$pid" --name '^Lumeto tuning \(experimental\)$' >/dev/null ||
    fail "the dialog closed on the error"
click 132 150 "$dialog"
wait_gone '^Lumeto tuning \(experimental\)$'

# 4. Uninstall answered No keeps everything; Yes removes the key, keeps software\Pardovi and ends.
click 84 218          # Uninstall, 40,208
find_window '^Confirm$' >/dev/null
keys n
wait_gone '^Confirm$'
kill -0 "$pid" 2>/dev/null || fail "the program ended on No"
expect_value Lingua REG_SZ English
click 84 218
find_window '^Confirm$' >/dev/null
keys Return           # Yes is the default
wait_exit
if wine reg query "$key" >/dev/null 2>&1; then fail "the settings key is still there"; fi
wine reg query 'HKCU\software\Pardovi' >/dev/null 2>&1 || fail "software\\Pardovi was removed too"
echo "Lumeto.exe under Wine, driven through a whole session: ok"
