#!/usr/bin/env bash
# The real program under a virtual display: type a length, press Exit, read the settings file;
# start again and see the stored length, language and place come back.
# usage: settings_roundtrip.sh path/to/lumeto
set -euo pipefail
lumeto=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
file=$XDG_CONFIG_HOME/Pardovi/Lumeto.reg

if [ -z "${LUMETO_E2E_DISPLAY:-}" ]; then
    exec env LUMETO_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; [ -f "$file" ] && cat "$file" >&2; exit 1; }

# Starts the program and waits for its window; prints the window id.
start() {
    "$lumeto" >"$work/out.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --pid "$pid" --name 'Lumeto' 2>/dev/null | head -1 || true)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window appeared"
    sleep 0.5
}

# Clicks at a point of the window's client area.
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.2; }

wait_exit() {
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "the program did not end on Exit"
}

# First run: the length field (336,16 41x21), then Exit (272,208 81x21).
start
click 350 26
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 95
click 310 218
wait_exit
[ -f "$file" ] || fail "Exit wrote no settings file"
grep -qx '"Durata"=dword:0000005f' "$file" || fail "length not saved"
grep -qx '"WndPosX"=dword:00000064' "$file" || fail "position not saved"
grep -qx '"Lingua"="Italiano"' "$file" || fail "language not saved"

# Move the window and switch the language in the file, as another run would have left them.
sed -i -e 's/^"WndPosX"=.*/"WndPosX"=dword:00000096/' -e 's/^"Lingua"=.*/"Lingua"="English"/' "$file"

start
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X" -eq 150 ] && [ "$Y" -eq 100 ] || fail "window at $X,$Y instead of 150,100"
click 310 218
wait_exit
grep -qx '"Durata"=dword:0000005f' "$file" || fail "length not restored"
grep -qx '"Lingua"="English"' "$file" || fail "language not restored"
grep -qx '"WndPosX"=dword:00000096' "$file" || fail "position not restored"
echo "settings round trip through the real window: ok"
