#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under a window manager that frames its windows (openbox): the window comes
# back to the same place run after run, the stored place is the frame's, the tuning dialog is
# centred by the frames, and the CD menu opens at the pointer.
# usage: window_manager.sh path/to/lumeto
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
lumeto=$(realpath "$1")
work=$(mktemp -d)
trap 'kill "${wm_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT
use_scratch_settings
start_window_manager

hex() { printf 'dword:%08x' "$1"; }

# Three runs from a first start: the frame stays at the default place and is stored so.
for run in 1 2 3; do
    start
    frame_geometry "$wid"
    [ "$FW" -gt 392 ] && [ "$FH" -gt 248 ] || fail "run $run: openbox added no frame (${FW}x$FH)"
    [ "$FX,$FY" = "100,100" ] || fail "run $run: frame at $FX,$FY instead of 100,100"
    press_exit
    expect_stored "\"WndPosX\"=$(hex 100)"
    expect_stored "\"WndPosY\"=$(hex 100)"
done

# A stored place is where the frame goes, and where it is stored again.
sed -i -e "s/^\"WndPosX\"=.*/\"WndPosX\"=$(hex 150)/" -e "s/^\"WndPosY\"=.*/\"WndPosY\"=$(hex 120)/" "$file"
start
frame_geometry "$wid"
[ "$FX,$FY" = "150,120" ] || fail "frame at $FX,$FY instead of the stored 150,120"
main_x=$FX main_y=$FY main_w=$FW main_h=$FH

# A place that would put the frame's right edge off the 1024-pixel screen centres the window
# by its outer width on the next start; checked after this run.

# The tuning dialog (button at 40,176 89x21), centred over the main window by both frames.
click 84 186
dialog=$(find_window 'adattamento')
sleep 0.3
frame_geometry "$dialog"
want_x=$((main_x + (main_w - FW) / 2)) want_y=$((main_y + (main_h - FH) / 2))
[ "$FX,$FY" = "$want_x,$want_y" ] || fail "dialog frame at $FX,$FY, centred would be $want_x,$want_y"
click 132 150 "$dialog" # Abort, 96,140 73x21
wait_gone 'adattamento'

# The CD menu opens with its corner at the pointer, over the CD button (352,80 25x21).
xdotool mousemove --window "$wid" 358 86 mousemove --window "$wid" 360 88
sleep 0.2
click 360 88
eval "$(xdotool getmouselocation --shell)"
menu=""
for _ in $(seq 30); do
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
        [ "$w" = "$wid" ] && continue
        menu=$w
    done
    [ -n "$menu" ] && break
    sleep 0.1
done
[ -n "$menu" ] || fail "the CD menu did not open"
frame_geometry "$menu"
[ "$FX,$FY" = "$X,$Y" ] || fail "the CD menu opened at $FX,$FY, the pointer is at $X,$Y"
keys Down Down Down Down Return # 2 x 80 min.
press_exit
expect_stored "\"WndPosX\"=$(hex 150)"
expect_stored "\"WndPosY\"=$(hex 120)"
expect_stored "\"Dimensione\"=$(hex 1400)"

# Off the screen to the right: centred by the outer width, which includes the frame.
sed -i -e "s/^\"WndPosX\"=.*/\"WndPosX\"=$(hex 900)/" "$file"
start
frame_geometry "$wid"
[ "$FX" -eq $(((1024 - FW) / 2)) ] || fail "frame at left $FX, centred by its outer width $FW is $(((1024 - FW) / 2))"
press_exit
echo "under openbox: the frame keeps its place, the dialog and the CD menu open where they should: ok"
