#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fit window as a user meets it on a desktop: a film dragged from another program onto the
# main window over XDND, a target of the user's own picked from the list, Start, the bar going to
# its end and the file within its target; a second film dropped on the fit window and cancelled mid-encode with Escape; a
# third run stopped by closing the window and answering Yes. After each stop no FFmpeg runs and
# nothing of the fit is left. Through the Linux program under openbox, read over AT-SPI, and
# through Lumeto.exe under Wine with the Windows FFmpeg, read by window_texts.exe.
# usage: fit_window.sh linux path/to/lumeto path/to/drag_source
#        fit_window.sh wine path/to/Lumeto.exe path/to/drag_source path/to/window_texts.exe path/to/ffmpeg-folder
#        (WINEPREFIX: a prefix made by the caller)
set -euo pipefail
[ -n "${FIT_WINDOW_TRACE:-}" ] && set -x
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
kind=$1
program=$(realpath "$2")
drag_source=$(realpath "$3")
[ "$kind" = linux ] && in_session_bus "$@"
work=$(mktemp -d)
trap 'stop_accessibility_bus; kill "${source_pid:-}" "${pid:-}" "${wm_pid:-}" 2>/dev/null || true; [ "$kind" = wine ] && wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

films=$work/films
mkdir -p "$films"
film() {
    ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=$2:rate=25" -f lavfi -i sine=f=440 -t "$3" \
        -vf noise=alls=20:allf=t -c:v libx264 -preset ultrafast -c:a aac "$films/$1"
}
film "holiday clip.mp4" 640x360 8
film long.mp4 1280x720 60
film "quiet a.mp4" 320x240 4
film "noisy b.mp4" 640x360 4
target=400000
fit_title='^Lumeto - make it fit$'

case "$kind" in
linux)
    # A film's name as the program takes it.
    native() { printf '%s' "$1"; }
    start_accessibility_bus
    use_scratch_settings
    mkdir -p "$(dirname "$file")"
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\software\Pardovi\Lumeto]' \
        '"Lingua"="English"' >"$file"
    own_targets=$XDG_CONFIG_HOME/Pardovi/Lumeto-targets.txt
    start_window_manager
    lumeto=$program
    start_program() { start; }
    # The fit window's labels and its bar, as a screen reader finds them.
    fit_texts() { read_out | awk -F'\t' '$1 == "label" { print $2 } $1 == "progress bar" { print "progress " $3 }'; }
    # FFmpeg runs of this program's, not of whatever else the machine runs.
    ffmpegs() { { pgrep -x -P "$pid" ffmpeg || true; } | wc -l; }
    close_fit_window() { keys alt+F4; }
    ;;
wine)
    : "${WINEPREFIX:?the Wine prefix made by the caller}"
    native() { winepath -w "$1"; }
    window_texts=$(realpath "$4")
    # The Windows FFmpeg on the Windows program's PATH.
    export WINEPATH
    WINEPATH=$(winepath -w "$(realpath "$5")")
    export WINEDEBUG=-all
    wineserver -k 2>/dev/null || true
    key='HKCU\software\Pardovi\Lumeto'
    wine reg delete "$key" /f >/dev/null 2>&1 || true
    wine reg add "$key" /v Lingua /t REG_SZ /d English /f >/dev/null 2>&1
    own_targets=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Pardovi/Lumeto-targets.txt
    start_program() { start_wine_program; }
    fit_texts() { wine "$window_texts" 'Lumeto - make it fit' | tr -d '\r'; }
    # FFmpeg runs on this test's films, not of whatever else the machine runs: a Windows
    # program's children are the wineserver's, not its own, and their first argument is the
    # name the program gave them, so they are told by the film's folder in their arguments.
    ffmpegs() {
        local p n=0 own
        own=$(basename "$work")
        for p in $(pgrep -f -- '-progress pipe:1' || true); do
            tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | grep -qF -- "$own" && n=$((n + 1))
        done
        echo "$n"
    }
    # Its Close button: the window has no frame buttons.
    close_fit_window() { click 414 223 "$fit"; }
    ;;
*)
    fail "usage: fit_window.sh linux|wine PROGRAM DRAG_SOURCE [WINDOW_TEXTS FFMPEG_FOLDER]"
    ;;
esac

# Drags file $1 (and $3...) from another program's window onto the middle of window $2, over XDND.
drag_onto() {
    "$drag_source" "$1" 600 500 "${@:3}" >"$work/source.log" 2>&1 &
    source_pid=$!
    local source_window=""
    for _ in $(seq 100); do
        source_window=$(xdotool search --onlyvisible --pid "$source_pid" --name 'drag source' 2>/dev/null | head -1 || true)
        [ -n "$source_window" ] && break
        sleep 0.1
    done
    [ -n "$source_window" ] || fail "the drag source did not appear"
    eval "$(xdotool getwindowgeometry --shell "$2" | sed 's/^/T_/')"
    xdotool mousemove --window "$source_window" 40 30 mousedown 1
    sleep 0.2
    for step in $(seq 1 10); do
        xdotool mousemove $((620 + (T_X + T_WIDTH / 2 - 620) * step / 10)) $((530 + (T_Y + T_HEIGHT / 2 - 530) * step / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
}

# Waits, up to $2 seconds, for a text of the fit window matching $1; prints it. Every bar
# position seen meanwhile is added to $work/bar.
wait_text() {
    local until=$((SECONDS + $2)) texts
    while [ $SECONDS -lt $until ]; do
        texts=$(fit_texts 2>/dev/null || true)
        sed -n 's/^progress //p' <<<"$texts" >>"$work/bar"
        if grep -E -m1 -- "$1" <<<"$texts"; then return 0; fi
        sleep 0.3
    done
    fail "the fit window never showed '$1'; it shows: $(fit_texts 2>/dev/null | tr '\n' '|')"
}

nothing_left() {
    local n
    for _ in $(seq 50); do
        n=$(ffmpegs)
        [ "$n" -eq 0 ] && break
        sleep 0.1
    done
    [ "$n" -eq 0 ] || fail "$n FFmpeg still running after $1"
    # Windows removes a file an ended FFmpeg still holds once it lets go of it: a moment later
    # under Wine on a busy machine.
    local left
    for _ in $(seq 50); do
        left=$(cd "$films" && ls -A | sort | tr '\n' '|')
        [ "$left" = "$2" ] && break
        sleep 0.1
    done
    [ "$left" = "$2" ] || fail "after $1 the folder holds $left, not $2"
}

# A target of the user's own, which the fit window lists after the built-in ones.
mkdir -p "$(dirname "$own_targets")"
printf '%s\n' '# the test'"'"'s' 'e2e-clip 400kB a clip for the test' >"$own_targets"

start_program

# 1. The film dragged onto the main window opens the fit window with it; the own target is
#    picked from the list with the keyboard, by its first letter.
drag_onto "$films/holiday clip.mp4" "$wid"
fit=$(find_window "$fit_title")
sleep 0.5
click 150 78 "$fit" # the target, 108,68 88x21
keys Tab e
wait_text '^a clip for the test: 400000 bytes' 10 >/dev/null
: >"$work/bar"
click 58 223 "$fit" # Start, 16,212 84x23
result=$(wait_text '^holiday clip-fit\.mp4: [0-9]+ bytes' 240)
out="$films/holiday clip-fit.mp4"
[ -f "$out" ] || fail "the fit window says '$result', and wrote no file"
bytes=$(stat -c %s "$out")
[ "$bytes" -le "$target" ] && [ "$bytes" -ge $((target * 996 / 1000)) ] || fail "the file is $bytes bytes, outside the window under $target"
[[ $result == *"$bytes bytes"* ]] || fail "the window says '$result' of a file of $bytes bytes"
positions=$(sort -nu "$work/bar" | wc -l)
last=$(fit_texts | sed -n 's/^progress //p')
[ "$last" = 1000 ] || fail "the bar ended at $last of 1000; the window shows $(fit_texts | tr "\n" "|")"
# Forward only, as seen in the order it was read.
awk 'NR > 1 && $1 < previous { bad = 1 } { previous = $1 } END { exit bad }' "$work/bar" || fail "the bar went back: $(tr '\n' ' ' <"$work/bar")"
[ "$positions" -ge 3 ] || fail "the bar was seen at $positions places only: $(tr '\n' ' ' <"$work/bar")"
echo "$kind: fitted from the window: $bytes bytes of $target, the bar at $positions places up to its end"

# 2. A second film dropped on the fit window, a target it needs encodes for, and Escape mid-encode.
drag_onto "$films/long.mp4" "$fit"
click 150 78 "$fit"
keys ctrl+a
type_text 6MB
keys Return
wait_text '(encode [0-9]+|first pass|scoring).*: [0-9]+ %' 120 >/dev/null
# The line stays between two runs of FFmpeg (and the Windows FFmpeg before 5.1 is first run for
# a moment to learn its options): wait a while for one at work, so that Escape stops a run of it.
for _ in $(seq 100); do
    [ "$(ffmpegs)" -ge 1 ] && break
    sleep 0.1
done
[ "$(ffmpegs)" -ge 1 ] || fail "the fit window says FFmpeg is at work, and none runs: $(fit_texts 2>/dev/null | tr '\n' '|'); FFmpeg at work: $(pgrep -af -- '-progress pipe:1' | cut -c1-300)"
keys Escape
wait_text '^Cancelled: ' 60 >/dev/null
nothing_left "Cancel" "holiday clip-fit.mp4|holiday clip.mp4|long.mp4|noisy b.mp4|quiet a.mp4|"
echo "$kind: cancelled mid-encode: no FFmpeg, nothing left"

# 3. Started again, and the window closed while it runs: asked first, Yes stops it.
click 58 223 "$fit" # Start, 16,212 84x23
wait_text '(encode [0-9]+|first pass|scoring).*: [0-9]+ %' 120 >/dev/null
close_fit_window
find_window '^Lumeto$' >/dev/null
sleep 0.3
keys alt+y
wait_gone "$fit_title"
nothing_left "the window closed" "holiday clip-fit.mp4|holiday clip.mp4|long.mp4|noisy b.mp4|quiet a.mp4|"
echo "$kind: closed mid-fit: asked, stopped, nothing left"
# 4. Two films dragged together onto the main window, onto one target into a folder of their own:
#    the total within its window, the film under noise given more.
drag_onto "$films/quiet a.mp4" "$wid" "$films/noisy b.mp4"
fit=$(find_window "$fit_title")
sleep 0.5
click 242 50 "$fit" # the output, 108,40 268x21
keys ctrl+a
type_text "$(native "$films/two")"
click 150 78 "$fit"
keys ctrl+a
type_text 500kB
click 58 223 "$fit"
result=$(wait_text '^2 films in .*: [0-9]+ bytes' 300)
quiet=$(stat -c %s "$films/two/quiet a.mp4") && noisy=$(stat -c %s "$films/two/noisy b.mp4") ||
    fail "the fit window says '$result'; the folder holds $(ls -A "$films/two" | tr '\n' '|')"
total=$((quiet + noisy))
[ "$total" -le 500000 ] && [ "$total" -ge $((500000 * 996 / 1000)) ] || fail "the two films come to $total bytes, outside the window under 500000"
[[ $result == *"$total bytes"* ]] || fail "the window says '$result' of films of $total bytes"
[ "$noisy" -gt "$quiet" ] || fail "the film under noise got $noisy bytes, the quiet one $quiet"
[ "$(fit_texts | sed -n 's/^progress //p')" = 1000 ] || fail "the whole bar did not end at its end: $(fit_texts | tr '\n' '|')"
echo "$kind: two films onto one target: $quiet + $noisy = $total bytes of 500000"

# 5. Two long films, and Escape while they are encoded: Cancel for all, nothing half-made.
click 242 22 "$fit"
keys ctrl+a
type_text "\"$(native "$films/long.mp4")\" \"$(native "$films/holiday clip.mp4")\""
click 242 50 "$fit"
keys ctrl+a
type_text "$(native "$films/three")"
click 150 78 "$fit"
keys ctrl+a
type_text 9MB
click 58 223 "$fit"
wait_text '^[0-9]+ of 2 films made' 120 >/dev/null
for _ in $(seq 300); do
    [ "$(ffmpegs)" -ge 1 ] && break
    sleep 0.1
done
keys Escape
wait_text '^Cancelled: FFmpeg was stopped and its files removed' 120 >/dev/null
nothing_left "Cancel of two films" "holiday clip-fit.mp4|holiday clip.mp4|long.mp4|noisy b.mp4|quiet a.mp4|three|two|"
# What is left in their folder is only what was made whole, each a film that plays through.
for made in "$films/three"/*.mp4; do
    [ -e "$made" ] || continue
    ffmpeg -v error -nostdin -i "$made" -f null - || fail "$(basename "$made") was left half-made"
done
echo "$kind: two films cancelled: no FFmpeg, nothing half-made ($(ls "$films/three" | tr '\n' ' '))"
close_fit_window
wait_gone "$fit_title"
press_exit
echo "$kind: the fit window: ok"
