#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's pictures can be rendered: the tool writes each one, at its window's size, and a
# second rendering gives the same pictures to the bit.
# usage: screenshots.sh path/to/lumeto_screenshots
set -euo pipefail
out=$(mktemp -d)
again=$(mktemp -d)
trap 'rm -rf "$out" "$again"' EXIT
"$1" "$out" >/dev/null
"$1" "$again" >/dev/null

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

for want in lumeto-it.png:392x248 lumeto-en.png:392x248 lumeto-tuning.png:183x165; do
    name=${want%%:*}
    size=${want#*:}
    [ -f "$out/$name" ] || { echo "FAIL: $name was not written" >&2; exit 1; }
    got=$(png_size "$out/$name")
    [ "$got" = "$size" ] || { echo "FAIL: $name is $got, not $size" >&2; exit 1; }
done
cmp -s "$out/lumeto-it.png" "$out/lumeto-en.png" && { echo "FAIL: both languages look the same" >&2; exit 1; }
for name in lumeto-it.png lumeto-en.png lumeto-tuning.png; do
    cmp -s "$out/$name" "$again/$name" || { echo "FAIL: $name came out otherwise the second time" >&2; exit 1; }
done
echo "screenshots rendered: ok"
