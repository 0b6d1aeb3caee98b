#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from a built tree, checks what it declares and ships, unpacks it into a
# throwaway root and uses the installed program, started from its launcher, under a virtual
# display: a length, a CD preset, a language switch, a tuning run, Exit; then reads the settings.
# usage: installed_package.sh path/to/build-dir
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/pkg/lumeto_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no lumeto_*.deb was built"
# As Debian's own checker sees it: no error and no warning.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian finds fault with the package"; }
# Listed whole first: grep -q stopping early would break dpkg-deb's pipe.
contents=$(dpkg-deb -c "$deb")
for doc in usr/share/doc/lumeto/copyright usr/share/doc/lumeto/changelog.gz usr/share/man/man1/lumeto.1.gz; do
    grep -q " \./$doc\$" <<<"$contents" || fail "the package has no /$doc"
done
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lumeto/copyright)
grep -qx 'License: Expat' <<<"$copyright" || fail "the copyright file does not give the MIT (Expat) licence"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "the package does not depend on $needed: $depends"
done
# Every declared dependency must be installable from this machine's archive.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot install the package"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
launcher=$root/usr/share/applications/org.example.lumeto.desktop
metainfo=$root/usr/share/metainfo/org.example.lumeto.metainfo.xml
[ -x "$root/usr/bin/lumeto" ] || fail "the package has no /usr/bin/lumeto"
[ -f "$launcher" ] || fail "the package has no launcher"
[ -f "$metainfo" ] || fail "the package has no AppStream metadata"
desktop-file-validate "$launcher" || fail "the launcher is not valid"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/as.log" 2>&1 || { cat "$work/as.log" >&2; fail "the metadata is not valid"; }
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metadata names no MIT licence"
icon=$(sed -n 's/^Icon=//p' "$launcher")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no hicolor icon named $icon"

# Start it as the menu would: the launcher's command, found on the PATH.
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
export PATH=$root/usr/bin:$PATH
[ "$(command -v "${exec_line%% *}")" = "$root/usr/bin/lumeto" ] || fail "the launcher does not start the installed program"
lumeto=$exec_line
use_scratch_settings

start
type_length 95
# The CD button (352,80 25x21) opens its menu at the pointer; the second entry is 1 x 80 min.
click 364 90
keys Down Down Return
# The language list (148,208 105x21) starts on Italiano; English is above it.
click 200 218
keys Up Return
# The tuning button (40,176 89x21): the rate field has the focus, the measured size comes next.
click 84 186
dialog=$(find_window 'tuning')
# With no window manager the keyboard follows the pointer: rest it on the dialog.
xdotool mousemove --window "$dialog" 90 30
sleep 0.3
keys Tab ctrl+a
type_text 734003200
keys Tab space
wait_gone 'tuning'
press_exit

[ -f "$file" ] || fail "Exit wrote no settings file"
expect_stored '"Durata"=dword:0000005f'
expect_stored '"Dimensione"=dword:000002bc'
expect_stored '"Lingua"="English"'
expect_stored '"Audio"="128"'
grep -q 'rror' "$work/out.log" && fail "the program reported an error"
echo "installed package, started from its launcher and used through a full session: ok"
