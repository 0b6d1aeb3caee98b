#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the Windows windows into PNG pictures: win_screenshots.exe under Wine, in a Wine
# virtual desktop (where Wine draws the frames) on a virtual display.
# usage: render-windows-screenshots.sh path/to/win_screenshots.exe OUTPUT-FOLDER [FILM...]
# (with films, the fit window too, with the FFmpeg on Wine's PATH: the first film alone, then
# all of them onto one target)
set -euo pipefail
if [ -z "${LUMETO_SHOTS_DISPLAY:-}" ]; then
    exec env LUMETO_SHOTS_DISPLAY=1 "$(dirname "$0")/in-virtual-display" "$0" "$@"
fi
exe=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEDEBUG=-all
# Wine's desktop belongs to the display its first program found: start afresh on this one.
wineserver -k 2>/dev/null || true
films=()
for film in "${@:3}"; do
    films+=("$(winepath -w "$(realpath "$film")")")
done
wine explorer /desktop=lumeto-shots,1024x768 "$exe" "$(winepath -w "$work")" "${films[@]}"
for bmp in "$work"/*.bmp; do
    # Without the time of the rendering, so that the same picture is the same file.
    convert "$bmp" -strip "$out/$(basename "${bmp%.bmp}").png"
done
