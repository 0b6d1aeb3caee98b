#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows setup program under Wine, in a throwaway copy of the caller's prefix: a silent
# install for the current user, the program, its Start-menu shortcut and its entry among the
# installed programs; the installed program started; an install over it; a silent uninstall
# that leaves nothing of the program and keeps the user's settings.
# Run by hand, in English and in Italian, the setup shows Lumeto's licence before it installs.
# usage: wine_installer.sh path/to/Lumeto-setup.exe path/to/window_texts.exe VERSION-AS-SHOWN
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
setup=$(realpath "$1")
window_texts=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
wineserver -k 2>/dev/null || true
cp -a "${WINEPREFIX:?a Wine prefix}" "$work/prefix"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumeto'

# Where Windows' per-user folders are in this prefix.
local_appdata=$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
appdata=$(wine cmd /c echo %APPDATA% | tr -d '\r')
program_dir=$(winepath -u "$local_appdata\\Programs\\Lumeto")
shortcut=$(winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Lumeto.lnk")

# The entry's values, read once the setup and every process it started have ended: the silent
# setup may hand its work to another process and return before that process has written them all.
read_entry() {
    wineserver -w
    wine reg query "$entry" >"$work/entry.txt" 2>"$work/entry.err" || { cat "$work/entry.err" >&2; fail "no entry among the installed programs"; }
    tr -d '\r' <"$work/entry.txt" >"$work/entry"
}
entry_value() { sed -nE "s/^ +$1 +REG_[A-Z]+ +//p" "$work/entry"; }

# By hand: Enter on the welcome page leads to the licence, in the system's language, and the
# setup is left there, before anything is installed.
licence_page() { # language, the setup's title, the page's heading, the accepting button
    LC_ALL=$1 LANGUAGE=${1%%_*} LANG=$1 wine "$setup" >"$work/setup.log" 2>&1 &
    pid=$!
    find_window "^$2 *\$" >/dev/null
    sleep 1
    keys Return
    sleep 1
    wine "$window_texts" "$2" | tr -d '\r' >"$work/page.txt" || fail "no window '$2' to read"
    for line in "$3" "$4" "MIT License" "Copyright (c) 2026 The Lumeto developers" \
        "Permission is hereby granted, free of charge, to any person obtaining a copy"; do
        grep -qxF "$line" "$work/page.txt" || { cat "$work/page.txt" >&2; fail "the $1 licence page lacks '$line'"; }
    done
    wineserver -k
    [ ! -e "$program_dir" ] || fail "the setup installed before the licence was accepted"
}
licence_page en_US.UTF-8 'Lumeto Setup' 'License Agreement' 'I &Agree'
licence_page it_IT.UTF-8 'Installazione di Lumeto' 'Accordo di licenza' '&Accetto'

wine "$setup" /S || fail "the silent install failed"
read_entry
[ -f "$program_dir/Lumeto.exe" ] || fail "no $program_dir/Lumeto.exe"
[ -f "$program_dir/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(entry_value DisplayName)" = "Lumeto" ] || fail "the entry's name is '$(entry_value DisplayName)'"
[ "$(entry_value DisplayVersion)" = "$version" ] || fail "the entry's version is '$(entry_value DisplayVersion)'"
[ -n "$(entry_value Publisher)" ] || fail "the entry names no publisher"
[ -n "$(entry_value DisplayIcon)" ] || fail "the entry has no icon"
[ "$(entry_value UninstallString)" = "\"$local_appdata\\Programs\\Lumeto\\Uninstall.exe\"" ] ||
    fail "the uninstall command is '$(entry_value UninstallString)'"
size=$(entry_value EstimatedSize)
[ $((size)) -gt 100 ] || fail "the entry's size is '$size'"

# The installed program starts and shows its window; Exit leaves settings behind.
wine "$program_dir/Lumeto.exe" >"$work/out.log" 2>&1 &
pid=$!
wid=$(find_window '^Lumeto - Quivera$')
sleep 1
click 312 218 # Exit
wait_exit
wine reg query 'HKCU\software\Pardovi\Lumeto' >/dev/null 2>&1 || fail "Exit stored no settings"
# The console program beside it answers.
kbps=$(wine "$program_dir/lumeto-cli.exe" rate --length 90 --size 700 --mode double --kbps | tr -d '\r')
[ "$kbps" = "950" ] || fail "the installed lumeto-cli.exe answers '$kbps' where the window shows 950"
grep -q 'License: BSD-3-clause' "$program_dir/THIRD-PARTY.txt" || fail "the libraries' notices are not installed"

# Over the earlier install.
touch -d '2001-01-01' "$program_dir/Lumeto.exe"
wine "$setup" /S || fail "installing again failed"
[ "$(stat -c %Y "$program_dir/Lumeto.exe")" -gt 978307200 ] || fail "the second install did not replace the program"

# The silent uninstaller hands over to a copy of itself and returns: wait for its work.
wine "$program_dir/Uninstall.exe" /S
for _ in $(seq 300); do
    [ ! -e "$program_dir" ] && break
    sleep 0.1
done
wineserver -w
[ ! -e "$program_dir" ] || fail "the program's folder is still there: $(ls "$program_dir")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if wine reg query "$entry" >/dev/null 2>&1; then fail "the entry is still among the installed programs"; fi
wine reg query 'HKCU\software\Pardovi\Lumeto' >/dev/null 2>&1 || fail "the uninstaller removed the settings"
echo "setup under Wine: installed, started, installed again, uninstalled with the settings kept: ok"
