#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on a Wayland desktop (weston, with XWayland), inside a virtual X display that
# gives weston a keyboard and a pointer. With XWayland at hand and no platform chosen, Lumeto
# runs through X11, where a window can be placed; on Wayland proper it works and leaves the
# stored place as it was instead of storing what the compositor reports.
# usage: wayland.sh path/to/lumeto
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
lumeto=$(realpath "$1")
work=$(mktemp -d)
trap 'kill "${weston_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT
use_scratch_settings
xvfb_display=$DISPLAY

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --xwayland --socket=lumeto-e2e --width=800 --height=600 \
    --log="$work/weston.log" >"$work/weston.out" 2>&1 &
weston_pid=$!
xwayland=""
for _ in $(seq 100); do
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" 2>/dev/null | head -1 || true)
    [ -n "$xwayland" ] && [ -S "$XDG_RUNTIME_DIR/lumeto-e2e" ] && break
    sleep 0.1
done
[ -n "$xwayland" ] || { cat "$work/weston.log" >&2; fail "weston did not start with XWayland"; }
export WAYLAND_DISPLAY=lumeto-e2e

# Seeds the settings with a place (hexadecimal left and top), as an earlier run left it.
store_place() {
    mkdir -p "$(dirname "$file")"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\r\n"WndPosX"=dword:%08x\r\n"WndPosY"=dword:%08x\r\n' "$1" "$2" >"$file"
}

# 1. A Wayland session with XWayland: the program is an X11 client there, used with X11 input.
store_place 150 120
export DISPLAY=$xwayland
unset QT_QPA_PLATFORM
start
type_length 95
press_exit
expect_stored '"Durata"=dword:0000005f'
expect_stored '"WndPosX"=dword:00000096'
expect_stored '"WndPosY"=dword:00000078'

# 2. Wayland chosen by the user (and so Wayland proper): no X11 window; the keyboard reaches it
#    through weston, whose output window in the virtual display takes the keys under the pointer.
#    The stored left is off weston's 800-pixel screen: the window cannot be placed, so it is not
#    centred in the settings either.
store_place 900 120
QT_QPA_PLATFORM=wayland "$lumeto" >"$work/out.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program did not start on Wayland"
if xdotool search --all --pid "$pid" --name 'Lumeto' >/dev/null 2>&1; then
    fail "the program opened an X11 window though Wayland was chosen"
fi
export DISPLAY=$xvfb_display
xdotool mousemove 400 300
sleep 0.2
# From the check box, the first stop: two mode buttons, then the length field.
keys Tab Tab Tab
type_text 90
# On through the audio list, the size, the CD button, Uninstall and the language list to Exit.
keys Tab Tab Tab Tab Tab Tab space
wait_exit
expect_stored '"Durata"=dword:0000005a'
expect_stored '"WndPosX"=dword:00000384'
expect_stored '"WndPosY"=dword:00000078'
echo "on Wayland: through XWayland where it is there, on Wayland proper with the stored place kept: ok"
