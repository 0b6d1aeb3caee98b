#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as ./dev test builds them from the source package: Debian's checker finds
# no fault with the source or the binary package and no missing hardening, the program is
# hardened as Debian's own are; then the .deb is unpacked into a throwaway root and the installed
# program, started from its launcher under a virtual display, used: a length, a CD preset, a
# language switch, a tuning run, Exit; then the settings are read.
# usage: installed_package.sh path/to/package-folder   (the folder ./dev test builds them in)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
in_virtual_display "$@"
packages=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

changes=("$packages"/lumeto_*_amd64.changes)
debs=("$packages"/lumeto_*_amd64.deb)
deb=${debs[0]}
[ -f "${changes[0]}" ] && [ -f "$deb" ] || fail "no packages in $packages: ./dev test builds them before the tests"
# As Debian's own checker sees the source and the binary package: no error and no warning, and
# no hardening tag even among the informational ones.
lintian --fail-on error,warning --display-info --pedantic "${changes[0]}" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian finds fault with the packages"; }
if grep -E '^[A-Z]: .*hardening-' "$work/lintian.log" >&2; then
    fail "lintian finds hardening missing"
fi
# Listed whole first: grep -q stopping early would break dpkg-deb's pipe.
contents=$(dpkg-deb -c "$deb")
for doc in usr/share/doc/lumeto/copyright usr/share/doc/lumeto/changelog.gz usr/share/man/man1/lumeto.1.gz; do
    grep -q " \./$doc\$" <<<"$contents" || fail "the package has no /$doc"
done
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lumeto/copyright)
grep -qx 'License: Expat' <<<"$copyright" || fail "the copyright file does not give the MIT (Expat) licence"
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland" ] || fail "the package does not recommend qt6-wayland"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "the package does not depend on $needed: $depends"
done
# Every declared dependency must be installable from this machine's archive.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot install the package"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
# Hardened as Debian hardens its own programs. The control-flow protection is in Lumeto's own
# code (every function starts with an endbr64), but the program cannot carry its mark: Debian
# 12's C start files (Scrt1.o, crti.o, crtn.o) have none, so the linker marks no program on
# Debian 12, /usr/bin/ls neither, and hardening-check would fail them all for it.
hardening-check --nocfprotection "$root/usr/bin/lumeto" >"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log" >&2; fail "the packaged program is not hardened"; }
landings=$(objdump -d --no-show-raw-insn "$root/usr/bin/lumeto" | grep -c endbr64 || true)
[ "$landings" -gt 0 ] || fail "the program's code is not built with control-flow protection"

# The command line comes in a package of its own, so that FFmpeg's libraries, which it links,
# do not weigh on the desktop program.
cli_debs=("$packages"/lumeto-cli_*_amd64.deb)
cli_deb=${cli_debs[0]}
[ -f "$cli_deb" ] || fail "no lumeto-cli package in $packages"
cli_contents=$(dpkg-deb -c "$cli_deb")
for file in usr/bin/lumeto-cli usr/share/man/man1/lumeto-cli.1.gz usr/share/doc/lumeto-cli/copyright; do
    grep -q " \./$file\$" <<<"$cli_contents" || fail "the lumeto-cli package has no /$file"
done
if grep -q ' \./usr/bin/lumeto-cli$' <<<"$contents"; then fail "the desktop package carries lumeto-cli too"; fi
[[ "$depends" != *libav* ]] || fail "the desktop package depends on FFmpeg's libraries: $depends"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ "$cli_depends" == *libavformat* ]] || fail "lumeto-cli does not depend on libavformat: $cli_depends"
apt-get install --simulate --no-install-recommends "$cli_deb" >"$work/apt-cli.log" 2>&1 ||
    { cat "$work/apt-cli.log" >&2; fail "apt-get cannot install the lumeto-cli package"; }
dpkg-deb -x "$cli_deb" "$root"
hardening-check --nocfprotection "$root/usr/bin/lumeto-cli" >"$work/hardening-cli.log" 2>&1 ||
    { cat "$work/hardening-cli.log" >&2; fail "the packaged lumeto-cli is not hardened"; }
answer=$("$root/usr/bin/lumeto-cli" rate --length 90 --size 700 --mode double --kbps)
[ "$answer" = 950 ] || fail "the packaged lumeto-cli answers '$answer' where the window shows 950"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$root/usr/share/man/man1/lumeto-cli.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page of lumeto-cli has faults: $man_warnings"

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
