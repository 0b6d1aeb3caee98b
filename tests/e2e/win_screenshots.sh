#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's Windows pictures can be rendered: each one is written, frame and all, the two
# languages differ, and a second rendering gives the same pictures to the bit.
# usage: win_screenshots.sh path/to/render-windows-screenshots.sh path/to/win_screenshots.exe
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/pictures.sh"
out=$(mktemp -d)
again=$(mktemp -d)
trap 'rm -rf "$out" "$again"' EXIT
"$1" "$2" "$out"
"$1" "$2" "$again"
for want in lumeto-win-it.png:392x284 lumeto-win-en.png:392x284 lumeto-win-tuning.png:183x165; do
    name=${want%%:*}
    client=${want#*:}
    [ -f "$out/$name" ] || fail "$name was not written"
    size=$(identify -format '%w %h' "$out/$name")
    w=${size% *} h=${size#* }
    # The outer frame: a little wider and taller than the client area, by the border and title.
    [ "$w" -gt "${client%x*}" ] && [ "$w" -lt $((${client%x*} + 20)) ] || fail "$name is $w wide"
    [ "$h" -gt $((${client#*x} + 10)) ] && [ "$h" -lt $((${client#*x} + 50)) ] || fail "$name is $h high"
    [ "$(identify -format '%k' "$out/$name")" -gt 8 ] || fail "$name is nearly blank"
done
cmp -s "$out/lumeto-win-it.png" "$out/lumeto-win-en.png" && fail "both languages look the same"
for name in lumeto-win-it.png lumeto-win-en.png lumeto-win-tuning.png; do
    cmp -s "$out/$name" "$again/$name" ||
        fail "$name came out otherwise the second time ($(compare -metric AE "$out/$name" "$again/$name" null: 2>&1) pixels)"
done
echo "Windows screenshots rendered: ok"
