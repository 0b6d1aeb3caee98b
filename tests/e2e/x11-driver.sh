# Helpers for driving the real program in a virtual X display; sourced by the end-to-end tests.
# The sourcing script sets `lumeto` (the program to run) and `work` (a scratch folder).

# Reruns the calling script inside its own Xvfb, once.
in_virtual_display() {
    if [ -z "${LUMETO_E2E_DISPLAY:-}" ]; then
        exec env LUMETO_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    fi
    unset QT_QPA_PLATFORM
}

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${file:-}" ] && [ -f "$file" ]; then cat "$file" >&2; fi
    if [ -f "$work/out.log" ]; then cat "$work/out.log" >&2; fi
    exit 1
}

# Waits for a visible window of the program whose title matches $1; prints its id.
find_window() {
    local id=""
    for _ in $(seq 100); do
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
