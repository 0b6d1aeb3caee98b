#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page's pictures for the README can be rendered: the tool writes each one at its window's
# size (with the window's one-pixel frame and its title bar), and a second rendering gives the
# same pictures to the bit.
# usage: screenshots.sh path/to/node path/to/lumeto.html
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../support/pictures.sh"
out=$(mktemp -d)
again=$(mktemp -d)
trap 'rm -rf "$out" "$again"' EXIT
"$1" "$here/screenshots.mjs" "$2" "$out"
"$1" "$here/screenshots.mjs" "$2" "$again"
pictures_sized "$out" lumeto-web-it.png:394x306 lumeto-web-en.png:394x306 lumeto-web-tuning.png:185x187
pictures_repeat "$out" "$again" lumeto-web-it.png lumeto-web-en.png lumeto-web-tuning.png
echo "page screenshots rendered: ok"
