#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's pictures can be rendered: the tool writes each one, at its window's size, and a
# second rendering gives the same pictures to the bit.
# usage: screenshots.sh path/to/lumeto_screenshots
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../support/pictures.sh"
out=$(mktemp -d)
again=$(mktemp -d)
trap 'rm -rf "$out" "$again"' EXIT
"$1" "$out" >/dev/null
"$1" "$again" >/dev/null
pictures_sized "$out" lumeto-it.png:392x284 lumeto-en.png:392x284 lumeto-tuning.png:183x165
pictures_repeat "$out" "$again" lumeto-it.png lumeto-en.png lumeto-tuning.png
echo "screenshots rendered: ok"
