#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli fit on films of every frame rate users have, as a recorder or a phone writes them:
# MKV and WebM at 30, 60 and 29.97 frames a second, whose time stamps are kept to the
# millisecond, and an MKV of a variable rate, into MP4, MKV, WebM and AVI, in one pass and two,
# with every encoder fit knows. Each fits its target, and keeps every frame of the source (AVI,
# which has no time stamps of its own, the frames of an even rate).
# usage: cli_fit_frames.sh path/to/lumeto-cli
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "cli_fit_frames: $*" >&2; exit 1; }
cd "$work"

# Four seconds under grain, with a sound track, as the recorders of each kind write them.
grain=noise=alls=12:allf=t
ff() { ffmpeg -nostdin -v error -y "$@"; }
for rate in 30 60 30000/1001; do
    name=${rate%%/*}
    ff -f lavfi -i "testsrc2=size=192x108:rate=$rate,$grain" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 4 \
        -c:v libx264 -crf 16 -preset ultrafast -c:a aac "mkv-$name.mkv"
    ff -i "mkv-$name.mkv" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 2M -c:a libopus "webm-$name.webm"
done
# A phone's variable rate: all of 60 frames a second at first and at the end, a third of them
# in between.
ff -f lavfi -i "testsrc2=size=192x108:rate=60,$grain,select='lt(t\,1)+gt(t\,3)+not(mod(n\,3))'" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 4 -fps_mode vfr -c:v libx264 -crf 16 -preset ultrafast -c:a aac vfr.mkv

frames() { # the video packets of a film
    ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}
even_frames() { # the frames an even rate gives the film, as FFmpeg spaces them
    ffmpeg -nostdin -v error -i "$1" -map 0:v:0 -fps_mode cfr -f framecrc - | grep -c '^0,'
}

# encoder, passes, output ending, sources
cases=(
    "libx264 2 mp4 mkv-30.mkv mkv-60.mkv mkv-30000.mkv webm-30.webm webm-60.webm webm-30000.webm vfr.mkv"
    "libx264 1 mkv mkv-30000.mkv vfr.mkv"
    "libx265 2 mp4 mkv-60.mkv vfr.mkv"
    "libx265 1 mkv webm-30000.webm"
    "libvpx-vp9 2 webm mkv-30.mkv vfr.mkv"
    "libvpx-vp9 1 mkv webm-60.webm"
    "libsvtav1 1 webm mkv-60.mkv"
    "libsvtav1 1 mp4 vfr.mkv"
    "libxvid 2 avi mkv-30000.mkv webm-30.webm vfr.mkv"
    "libxvid 1 avi webm-60.webm"
    "libxvid 2 mkv webm-30000.webm"
)
n=0
for c in "${cases[@]}"; do
    read -r encoder passes ending sources <<<"$c"
    case "$encoder" in
    libx264) speed=(-preset veryfast) ;;
    libx265) speed=(-preset ultrafast) ;;
    libvpx-vp9) speed=(-deadline good -cpu-used 8) ;;
    libsvtav1) speed=(-preset 12) ;;
    *) speed=() ;;
    esac
    for source in $sources; do
        n=$((n + 1))
        out="out-$n.$ending"
        status=0
        "$cli" fit "$source" -o "$out" --size 400kB --encoder "$encoder" --passes "$passes" --quiet -- "${speed[@]}" \
            >report.txt 2>err.txt || status=$?
        what="$source by $encoder in $passes pass(es) into .$ending"
        [ "$status" = 0 ] || { cat report.txt err.txt >&2; fail "$what exits $status"; }
        size=$(stat -c %s "$out")
        [ "$size" -le 400000 ] || fail "$what is $size bytes, above its target"
        got=$(frames "$out")
        if [ "$ending" = avi ]; then want=$(even_frames "$source"); else want=$(frames "$source"); fi
        [ "$got" = "$want" ] || fail "$what has $got frames where its source gives $want"
        echo "$what: $size bytes, $got frames, $(grep -c '^encode [0-9]*: [0-9.]* kbps' report.txt) encode(s)"
    done
done
leftover=$(ls -A | grep -v -E '^(mkv-|webm-|vfr\.mkv$|out-|report\.txt$|err\.txt$)' || true)
[ -z "$leftover" ] || fail "fit left $leftover behind"
echo "lumeto-cli fit: $n films of 30, 60, 29.97 and a variable rate fit every container, in one pass and two, with every encoder: ok"
