#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli.exe under Wine gives the Linux program's lines, messages and exit statuses, byte for
# byte but for Windows' line ends; with no ffprobe.exe on PATH, --length-of and fit say where to
# get it.
# usage: wine_cli.sh path/to/lumeto-cli.exe path/to/linux/lumeto-cli
set -euo pipefail
exe=$1 linux=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "wine_cli: $*" >&2; exit 1; }
export WINEDEBUG=-all

cases=(
    "rate --length 90 --size 700 --mode double"
    "rate --length=3:25 --size=25MiB --audio=128 --mode=double"
    "rate --length 1:32:10.48 --size cd80 --size dvd --size bd25 --audio 448 --audio 192 --extra 12.5MB --overhead 0.53"
    "rate --length \$5A --size 2cd80 --mode new-single --kbps"
    "rate --length 90 --size 700 --mode single --json"
    "rate --length 90 --size 10 --audio 448"
    "rate --length 0 --size 700"
    "rate --length 3:75 --size 700"
    "rate --length 90 --size 700mb"
    "rate --length 90 --size 700 --overhead 1e3"
    "tune --length 90 --rate 950 --measured 734003200"
    "tune --length 2:00:00 --rate 4800 --audio 192 --measured 4.4GB --size dvd --size dvd-dl --json"
    "tune --length 90 --measured 734003200"
    "frobnicate film.mkv"
    "fit film.mkv -o out.webm --size 700MB --encoder libx264"
    "fit film.mkv -o out.mkv --size 700MB --encoder libsvtav1 --passes 2"
    "fit film.mkv -o out.mov --size 700MB --json"
    "--version"
)
for args in "${cases[@]}"; do
    read -ra argv <<<"$args"
    want_status=0 got_status=0
    "$linux" "${argv[@]}" >"$work/want.out" 2>"$work/want.err" || want_status=$?
    wine "$exe" "${argv[@]}" >"$work/got.raw" 2>"$work/got.err.raw" || got_status=$?
    tr -d '\r' <"$work/got.raw" >"$work/got.out"
    tr -d '\r' <"$work/got.err.raw" >"$work/got.err"
    [ "$got_status" = "$want_status" ] || fail "'$args' exits $got_status under Wine, $want_status on Linux"
    cmp -s "$work/want.out" "$work/got.out" || { diff "$work/want.out" "$work/got.out" >&2; fail "'$args' answers otherwise under Wine"; }
    cmp -s "$work/want.err" "$work/got.err" || { diff "$work/want.err" "$work/got.err" >&2; fail "'$args' says otherwise under Wine"; }
done

# Wine's PATH holds no ffprobe.exe.
touch "$work/film.mkv"
status=0
wine "$exe" rate --length-of "$work/film.mkv" --size 700 >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "--length-of without ffprobe.exe exits $status: $(cat "$work/out")"
grep -q '^lumeto-cli: --length-of: ffprobe was not found on PATH; install FFmpeg for Windows (ffmpeg.org lists builds)' "$work/err" ||
    fail "--length-of without ffprobe.exe says '$(cat "$work/err")'"
# fit reads the film with ffprobe.exe too: without it, nothing is encoded or left behind.
status=0
wine "$exe" fit "$work/film.mkv" -o "$work/fitted.mkv" --size 2MB >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "fit without ffprobe.exe exits $status: $(cat "$work/out")"
grep -q '^lumeto-cli: ffprobe was not found on PATH; install FFmpeg for Windows' "$work/err" || fail "fit without ffprobe.exe says '$(cat "$work/err")'"
[ "$(ls -A "$work" | grep -cv '^\(film.mkv\|out\|err\|want\..*\|got\..*\)$')" = 0 ] || fail "fit left $(ls -A "$work")"
echo "lumeto-cli.exe under Wine: ${#cases[@]} command lines as on Linux, and ffprobe.exe missing said so: ok"
