#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Does the film fit? A real encode at the rate the program shows, that file dragged from
# another program onto the tuning dialog over XDND, Tune, and a second encode at the rate the
# main window shows then: it lands within 1 % of the wanted size. Run the same way through the
# Linux program, whose rates and dropped size are read as a screen reader reads them (over
# AT-SPI), and through Lumeto.exe under Wine, where X11 drag and drop reaches the dialog as the
# shell's WM_DROPFILES and window_texts.exe reads what the windows show.
# usage: real_encode.sh linux path/to/lumeto path/to/drag_source
#        real_encode.sh wine path/to/Lumeto.exe path/to/drag_source path/to/window_texts.exe
#        (WINEPREFIX: a prefix made by the caller)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
kind=$1
program=$(realpath "$2")
drag_source=$(realpath "$3")
[ "$kind" = linux ] && in_session_bus "$@"
encode=$here/../../tools/encode-film
work=$(mktemp -d)
trap 'stop_accessibility_bus; kill "${source_pid:-}" "${pid:-}" 2>/dev/null; [ "$kind" = wine ] && wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

# One minute of film on 3 MB, audio 64 kbit/s, the single-pass mode: one pass at encode time.
target=$((3 * 1048576))
case "$kind" in
linux)
    start_accessibility_bus
    use_scratch_settings
    mkdir -p "$(dirname "$file")"
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\software\Pardovi\Lumeto]' \
        '"Durata"=dword:00000001' '"Audio"="64"' '"Dimensione"=dword:00000003' '"Modalita"=dword:00000004' \
        '"Lingua"="English"' >"$file"
    lumeto=$program
    start_program() { start; }
    main_window_texts() { read_out | awk -F'\t' '$1 == "label" { print $2 }'; }
    dropped_size() { read_out | awk -F'\t' '$1 == "text" && $2 == "Compressed file size:" { print $3 }'; }
    ;;
wine)
    window_texts=$(realpath "$4")
    export WINEDEBUG=-all
    wineserver -k 2>/dev/null || true
    key='HKCU\software\Pardovi\Lumeto'
    wine reg delete "$key" /f >/dev/null 2>&1 || true
    for value in Durata:1 Dimensione:3 Modalita:4; do
        wine reg add "$key" /v "${value%%:*}" /t REG_DWORD /d "${value#*:}" /f >/dev/null 2>&1
    done
    wine reg add "$key" /v Audio /t REG_SZ /d 64 /f >/dev/null 2>&1
    wine reg add "$key" /v Lingua /t REG_SZ /d English /f >/dev/null 2>&1
    start_program() { start_wine_program; }
    main_window_texts() { wine "$window_texts" 'Lumeto - Quivera' | tr -d '\r'; }
    # The size field's text follows its caption among the dialog's controls.
    dropped_size() {
        wine "$window_texts" 'Lumeto tuning (experimental)' | tr -d '\r' |
            awk 'previous == "Compressed file size:" { print; exit } { previous = $0 }'
    }
    ;;
*)
    fail "usage: real_encode.sh linux|wine PROGRAM DRAG_SOURCE [WINDOW_TEXTS]"
    ;;
esac

# The kbit/s line of the main window: "<n> kbps".
shown_kbps() {
    local n=""
    for _ in $(seq 50); do
        n=$(main_window_texts | awk '/^[0-9]+ kbps$/ { sub(/ kbps$/, ""); print; exit }')
        [ -n "$n" ] && break
        sleep 0.1
    done
    [ -n "$n" ] || fail "no kbit/s result is shown"
    echo "$n"
}
error_permille() { echo $(((($1 - target) * 1000) / target)); }

start_program
first=$(shown_kbps)
size=$("$encode" "$work/film.avi" grain 60 "$first" 64 1)
echo "suggested $first kbit/s: $size bytes, $(error_permille "$size") per mille off $target"

# The tuning dialog, and the file dropped on it from another program's window.
click 84 186 # the re-compressing button, 40,176
dialog=$(find_window '^Lumeto tuning')
sleep 0.3
"$drag_source" "$work/film.avi" 600 500 >"$work/source.log" 2>&1 &
source_pid=$!
source_window=""
for _ in $(seq 100); do
    source_window=$(xdotool search --onlyvisible --pid "$source_pid" --name 'drag source' 2>/dev/null | head -1 || true)
    [ -n "$source_window" ] && break
    sleep 0.1
done
[ -n "$source_window" ] || fail "the drag source did not appear"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D_/')"
xdotool mousemove --window "$source_window" 40 30 mousedown 1
sleep 0.2
# A hand's way across: in steps, so the source sees a drag and the dialog sees it come in.
for step in $(seq 1 10); do
    xdotool mousemove $((620 + (D_X + 90 - 620) * step / 10)) $((530 + (D_Y + 120 - 530) * step / 10))
    sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
dropped=$(dropped_size)
[ "$dropped" = "$size" ] || fail "the dropped file gave the size field '$dropped', not $size"
# The rate of that encode is the prefill; Tune.
click 52 150 "$dialog" # Tune, 16,140
wait_gone '^Lumeto tuning'

tuned=$(shown_kbps)
[ "$tuned" != "$first" ] || fail "tuning left the suggestion at $first kbit/s"
again=$("$encode" "$work/again.avi" grain 60 "$tuned" 64 1)
off=$(error_permille "$again")
echo "tuned $tuned kbit/s: $again bytes, $off per mille off $target"
[ "${off#-}" -lt 10 ] || fail "after tuning the film is $again bytes, more than 1 % off $target"
press_exit
echo "$kind: a real encode, dropped from another program and tuned: the next encode fits: ok"
