#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli as a script and a terminal meet it: answers alone on standard output, the exit
# statuses, the lengths of real films made here by Debian's ffmpeg to the microsecond that
# ffprobe gives, the sizes of real files, an FFmpeg two-pass encode that takes its rate from
# $(lumeto-cli ... --kbps), and a session in a terminal under tmux.
# usage: cli_program.sh path/to/lumeto-cli
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
socket="lumeto-cli-test-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "cli_program: $*" >&2; exit 1; }
cd "$work"

# Runs the program; its status, standard output and standard error land in $status, out and err.
run() {
    status=0
    "$cli" "$@" >out 2>err || status=$?
}
expect() { # status, then the arguments
    local want=$1
    shift
    run "$@"
    [ "$status" = "$want" ] || { cat out err >&2; fail "'$*' exits $status, not $want"; }
}

# Answers on standard output only, messages on standard error only.
expect 0 rate --length 90 --size 700 --mode double
[ "$(cat out)" = "950781 bps  950 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)" ] ||
    fail "the worked example reads '$(cat out)'"
[ ! -s err ] || fail "an answer came with a message: $(cat err)"
expect 1 rate --length 90 --size 10 --audio 448
[ ! -s out ] || fail "no answer, yet standard output has '$(cat out)'"
grep -q '^lumeto-cli: --size 10: .* the smallest size that leaves the video a rate is 304516801 bytes$' err ||
    fail "the message for a size too small reads '$(cat err)'"
expect 2 rate --length 90 --size 700mb
[ ! -s out ] || fail "a usage error printed '$(cat out)'"
grep -q "^lumeto-cli: --size: '700mb'" err || fail "the usage error reads '$(cat err)'"
expect 2 rate --length 90
expect 2 frobnicate
expect 0 --version
grep -qx 'lumeto-cli [0-9.]* .*' out || fail "--version prints '$(cat out)'"
# An answer that cannot be written is no answer.
status=0
"$cli" rate --length 90 --size 700 >/dev/full 2>err || status=$?
[ "$status" = 1 ] && grep -q 'could not be written' err || fail "writing to a full disk exits $status: $(cat err)"

# Real films, each of a length the container keeps in its own way.
src=(-f lavfi -i testsrc=size=96x64:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2.52)
ffmpeg -v error "${src[@]}" -c:v libx264 -c:a aac film.mkv
ffmpeg -v error "${src[@]}" -c:v libx264 -c:a aac film.mp4
ffmpeg -v error "${src[@]}" -c:v mpeg4 -c:a libmp3lame film.avi
ffmpeg -v error "${src[@]}" -c:v libvpx-vp9 -c:a libopus film.webm
# Containers that keep time finer than the millisecond, at 29.97 frames a second.
ntsc=(-f lavfi -i testsrc=size=96x64:rate=30000/1001 -frames:v 100)
ffmpeg -v error "${ntsc[@]}" -c:v mpeg4 film.nut
ffmpeg -v error "${ntsc[@]}" -c:v mpeg2video film.ts
for film in film.nut film.ts; do
    probed=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$film")
    [ "${probed: -3}" != 000 ] || fail "$film lasts $probed s, whole milliseconds: it shows nothing finer"
done
for film in film.mkv film.mp4 film.avi film.webm film.nut film.ts; do
    probed=$(ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$film")
    # ffprobe prints seconds with six decimals: the microseconds are its digits.
    want=$((10#${probed/./}))
    expect 0 rate --length-of "$film" --size 1MB --json
    got=$(python3 -c 'import json,sys; print(json.load(open("out"))["film"]["microseconds"])')
    [ "$got" = "$want" ] || fail "$film lasts $probed s by ffprobe, $got us by lumeto-cli"
    # A name that looks like a protocol or an option is still a file.
    cp -- "$film" "-x:$film"
    expect 0 rate --length-of "./-x:$film" --size 1MB --kbps
    cp -- "$film" "x:$film"
    expect 0 rate --length-of "x:$film" --size 1MB --kbps
done

# Films that give no length, each said so.
ffmpeg -v error -f lavfi -i sine -t 2 sound.mp3
ffmpeg -v error -f lavfi -i testsrc=size=96x64:rate=25 -t 2 -c:v libx264 -f h264 raw.h264
echo 'not a film' >notes.txt
mkdir folder
for case in "missing.mkv:is no readable file" "folder:is no readable file" "notes.txt:is no film that FFmpeg can read" \
    "sound.mp3:has no video stream" "raw.h264:gives no duration in its container"; do
    file=${case%%:*}
    expect 1 rate --length-of "$file" --size 700
    [ ! -s out ] || fail "$file gave an answer: $(cat out)"
    [ "$(cat err)" = "lumeto-cli: --length-of: '$file' ${case#*:}" ] || fail "for $file the message reads '$(cat err)'"
done

# Files counted by their size: a subtitle file beside the film, and a real encode tuned.
printf '1\n00:00:00,000 --> 00:00:02,000\nHello\n' >film.srt
subs=$(stat -c %s film.srt)
expect 0 rate --length-of film.mkv --size 1MB --extra film.srt
grep -q "extra $subs bytes" out || fail "the subtitles' $subs bytes are not counted: $(cat out)"
expect 0 tune --length-of film.mkv --rate 40 --audio 32 --measured film.mkv --size 1MB --json
measured=$(python3 -c 'import json; print(json.load(open("out"))["measured_bytes"])')
[ "$measured" = "$(stat -c %s film.mkv)" ] || fail "the measured size is $measured bytes"
# A file of another rate than the one given: refused, its size named as the file's.
expect 2 tune --length-of film.mkv --rate 2000 --measured film.mkv --size 1MB
grep -q "^lumeto-cli: --measured film.mkv: read as $(stat -c %s film.mkv) bytes, the file's size, -[0-9.]* % off" err ||
    fail "a file of another rate says: $(cat err)"

# The two-pass encode of docs/cli.md, its rate from $(lumeto-cli ... --kbps): a 20 s clip for 1 MB.
ffmpeg -v error -f lavfi -i "testsrc2=size=320x180:rate=25" -f lavfi -i "sine=frequency=300" -t 20 \
    -c:v libx264 -crf 18 -c:a pcm_s16le clip.mkv
kbps=$("$cli" rate --length-of clip.mkv --size 1MB --audio 64 --mode double --kbps)
[[ "$kbps" =~ ^[0-9]+$ ]] || fail "--kbps printed '$kbps'"
ffmpeg -v error -y -i clip.mkv -c:v libx264 -b:v "${kbps}k" -pass 1 -passlogfile pass -an -f null /dev/null
ffmpeg -v error -i clip.mkv -c:v libx264 -b:v "${kbps}k" -pass 2 -passlogfile pass -c:a aac -b:a 64k fitted.mp4
size=$(stat -c %s fitted.mp4)
# Within 10 % of a megabyte: a 20 s clip has little room to average its rate over.
[ "$size" -gt 900000 ] && [ "$size" -lt 1100000 ] || fail "the clip encoded at $kbps kbit/s is $size bytes"

# In a terminal: the help of a command, an answer and a usage error, as the screen shows them.
tmux -L "$socket" new-session -d -x 120 -y 40 -s cli "bash --norc --noprofile"
tmux -L "$socket" send-keys -t cli "$(printf '%q' "$cli") rate --length 3:25 --size 25MiB --mode double; echo status \$?" Enter
tmux -L "$socket" send-keys -t cli "$(printf '%q' "$cli") rate --length 3:75 --size 25MiB; echo status \$?" Enter
tmux -L "$socket" send-keys -t cli "$(printf '%q' "$cli") tune --help | head -n 3" Enter
for _ in $(seq 50); do
    tmux -L "$socket" capture-pane -p -t cli >screen.txt
    grep -q '^Usage: lumeto-cli tune' screen.txt && break
    sleep 0.1
done
grep -qxF '886881 bps  886 kbps  (205 s, 26214400 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)' screen.txt ||
    { cat screen.txt >&2; fail "the terminal does not show the clip's answer"; }
grep -q "^lumeto-cli: --length: '3:75': the seconds must be two digits below 60; a length is" screen.txt ||
    { cat screen.txt >&2; fail "the terminal does not show the usage error"; }
grep -qx 'status 2' screen.txt && grep -qx 'status 0' screen.txt || { cat screen.txt >&2; fail "the statuses are not shown"; }
grep -q '^Usage: lumeto-cli tune \[OPTIONS\]' screen.txt || { cat screen.txt >&2; fail "the terminal does not show tune's help"; }
echo "lumeto-cli: answers, statuses, real films' lengths, files' sizes, a two-pass encode and a terminal: ok"
