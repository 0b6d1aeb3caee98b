# SPDX-License-Identifier: MIT
# Helpers for driving the real program in a virtual X display; sourced by the end-to-end tests.
# The sourcing script sets `lumeto` (the program to run) and `work` (a scratch folder).

# Reruns the calling script inside a virtual X display of its own, once.
in_virtual_display() {
    if [ -z "${LUMETO_E2E_DISPLAY:-}" ]; then
        exec env LUMETO_E2E_DISPLAY=1 "$(dirname "${BASH_SOURCE[0]}")/../../tools/in-virtual-display" "$0" "$@"
    fi
    unset QT_QPA_PLATFORM
}

# Reruns the calling script with a D-Bus session of its own, once, for the accessibility bus.
in_session_bus() {
    if [ -z "${LUMETO_E2E_DBUS:-}" ]; then
        exec env LUMETO_E2E_DBUS=1 dbus-run-session -- "$0" "$@"
    fi
}

# Starts the accessibility bus on that session, so that the program's windows can be read as a
# screen reader reads them; sets bus_pid. The bus's socket is named after the display number, in
# the runtime folder: one of this test's own, so that a bus left by an earlier test on a display
# of the same number is never the one the program finds.
start_accessibility_bus() {
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus_pid=$!
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Ends the accessibility bus with the daemon it started.
stop_accessibility_bus() {
    [ -n "${bus_pid:-}" ] || return 0
    pkill -P "$bus_pid" 2>/dev/null || true
    kill "$bus_pid" 2>/dev/null || true
}

# What a screen reader finds in the running Lumeto: role, name and text, a line each.
read_out() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/read_out.py"; }

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${file:-}" ] && [ -f "$file" ]; then cat "$file" >&2; fi
    if [ -f "$work/out.log" ]; then cat "$work/out.log" >&2; fi
    exit 1
}

# Waits for a visible window of the program whose title matches $1; prints its id.
# A loaded machine may take long to show a window; a minute is well past any seen.
find_window() {
    local id=""
    for _ in $(seq 600); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window '$1' appeared"
    echo "$id"
}

# Starts the program and waits for its main window; sets pid and wid.
start() {
    "$lumeto" >"$work/out.log" 2>&1 &
    pid=$!
    wid=$(find_window 'Lumeto')
    sleep 0.5
}

# Starts Lumeto.exe ($program) under Wine and waits for its main window; sets pid and wid.
start_wine_program() {
    wine "$program" >"$work/out.log" 2>&1 &
    pid=$!
    wid=$(find_window '^Lumeto - Quivera$')
    sleep 1
}

# Clicks at a point of the window's client area (the window is $3, the main one if left out).
click() { xdotool mousemove --window "${3:-$wid}" "$1" "$2" click 1; sleep 0.2; }

keys() { xdotool key --clearmodifiers "$@"; sleep 0.2; }

type_text() { xdotool type --delay 50 "$1"; sleep 0.2; }

# Points of the main window's client area, from its layout.
type_length() { click 350 26; keys ctrl+a; type_text "$1"; } # the length field, 336,16 41x21
press_exit() { click 310 218; wait_exit; }                    # Exit, 272,208 81x21

# Settings go to a scratch folder; sets `file` to where Exit writes them.
use_scratch_settings() {
    export XDG_CONFIG_HOME=$work/config
    file=$XDG_CONFIG_HOME/Pardovi/Lumeto.reg
}

wait_gone() {
    for _ in $(seq 50); do
        xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window '$1' is still open"
}

wait_exit() {
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "the program did not end on Exit"
}

# Fails unless the settings file holds the line exactly.
expect_stored() { grep -qxF "$1" "$file" || fail "expected $1 in the settings file"; }

# The outer frame's left and top of window $1 and its outer width and height, as a window
# manager drew it: the client's place less the frame extents; sets FX FY FW FH.
frame_geometry() {
    local extents left=0 right=0 top=0 bottom=0
    eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/AX=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/AY=\1/p; s/^ *Width: *\([0-9]*\)/AW=\1/p; s/^ *Height: *\([0-9]*\)/AH=\1/p')"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    if [ -n "$extents" ]; then IFS=, read -r left right top bottom <<<"$extents"; fi
    FX=$((AX - left)) FY=$((AY - top)) FW=$((AW + left + right)) FH=$((AH + top + bottom))
}

# Starts openbox on this display and waits until it manages windows.
start_window_manager() {
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}
