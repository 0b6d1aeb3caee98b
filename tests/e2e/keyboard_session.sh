#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One session at the keyboard alone, under the openbox window manager, run the same way through
# the Linux program and through Lumeto.exe under Wine, so that both stay alike: the first keys
# after Tab Tab Tab land in the length field; the tuning dialog, opened with Space, takes a typed
# rate over its prefill; a switch to another program in the middle of the size field and back,
# then Tune, tunes with the size as leaving the field wrote it; Exit with Space saves.
# The tuned result is read from the main window: in the Linux program as a screen reader reads
# it, in the Windows one by window_texts.exe.
# usage: keyboard_session.sh linux path/to/lumeto
#        keyboard_session.sh wine path/to/Lumeto.exe path/to/window_texts.exe
#        (WINEPREFIX: a prefix made by the caller)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
kind=$1
program=$(realpath "$2")
[ "$kind" = linux ] && in_session_bus "$@"
work=$(mktemp -d)
trap 'stop_accessibility_bus; kill "${other_pid:-}" "${wm_pid:-}" 2>/dev/null; [ "$kind" = wine ] && wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
start_window_manager

case "$kind" in
linux)
    use_scratch_settings
    start_accessibility_bus
    lumeto=$program
    start_program() { start; }
    main_window_texts() { read_out | awk -F'\t' '$1 == "label" { print $2 }'; }
    stored() { # name, then the value as the .reg file writes it
        grep -qxF "\"$1\"=$2" "$file" || fail "expected \"$1\"=$2 in the settings file"
    }
    ;;
wine)
    window_texts=$(realpath "$3")
    export WINEDEBUG=-all
    main_window_texts() { wine "$window_texts" 'Lumeto - Quivera' | tr -d '\r'; }
    wineserver -k 2>/dev/null || true
    key='HKCU\software\Pardovi\Lumeto'
    wine reg delete "$key" /f >/dev/null 2>&1 || true
    start_program() { start_wine_program; }
    stored() {
        local data
        data=$(wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -nE "s/^ +$1 +REG_[A-Z_]+ +//p")
        [ "$data" = "$3" ] || fail "expected $1 = $3 in the registry, found '$data'"
    }
    ;;
*)
    fail "usage: keyboard_session.sh linux|wine PROGRAM"
    ;;
esac

# Another program to switch to in the middle of the work.
xmessage -name lumeto-other -geometry 200x80+700+600 "another program" >"$work/other.log" 2>&1 &
other_pid=$!
other=""
for _ in $(seq 600); do
    other=$(xdotool search --onlyvisible --classname lumeto-other 2>/dev/null | head -1 || true)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || { cat "$work/other.log" >&2; fail "the other program's window did not appear"; }

start_program
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 0.5

# The keyboard starts at the profile check box; three Tabs pass the two profile modes (the
# other two are off while the profiles are on) and reach the length field, selected whole.
keys Tab Tab Tab
type_text 95
# On through the audio list, the size, the CD button, Uninstall, the language list and Exit to
# the re-compressing button.
keys Tab Tab Tab Tab Tab Tab Tab
keys space
dialog=$(find_window 'adattamento')
sleep 0.5
# The prefill is selected: the typed rate replaces it. Then the size, in hex, left unfinished.
type_text 950
keys Tab
type_text '$2BC00000' # 734003200 bytes
xdotool windowactivate --sync "$other"
sleep 0.5
xdotool windowactivate --sync "$dialog"
sleep 0.5
# Back in the size field: Tab leaves it, which writes the size in decimal, and Space tunes.
keys Tab space
sleep 0.5
if xdotool search --all --onlyvisible --pid "$pid" --name '^Lumeto$' >/dev/null 2>&1; then
    fail "an error box opened instead of tuning"
fi
wait_gone 'adattamento'
if [ "$kind" = wine ]; then
    # Wine 8 cannot ask a window manager for the keyboard: closing the dialog makes the main
    # window active inside Wine, but openbox hands the X focus to the window used before the
    # dialog, the other program. A user clicks back into Lumeto; so does this test.
    xdotool windowactivate --sync "$wid"
    sleep 0.5
fi
# Tuned with the typed rate and the size as leaving the field wrote it: an encode of 950 kbit/s
# that came out at exactly the wanted 700 MB asks for 950 kbit/s again (a digit typed after an
# unselected prefill, or a size not left, would tune to something else entirely).
texts=$(main_window_texts)
grep -qxE '9(50000|49999) bps' <<<"$texts" || fail "the main window does not show the tuned rate: $texts"
# The focus is back on the re-compressing button; Exit is the stop before it.
keys shift+Tab space
wait_exit
stored Durata dword:0000005f 0x5f
stored Dimensione dword:000002bc 0x2bc
stored Modalita dword:00000001 0x1
stored Lingua '"Italiano"' Italiano
echo "$kind: a whole session at the keyboard under openbox: ok"
