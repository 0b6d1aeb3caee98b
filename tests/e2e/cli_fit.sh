#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli fit with real encodes by Debian's ffmpeg of short generated films: libx264 in two
# passes into MKV and MP4, libx265 into MP4, and with no encoder named Xvid into AVI and VP9
# into WebM, each land within 0.4 % under the target, tagged as players expect, a film with two
# audio tracks and subtitles keeps them all, 1080p under heavy noise lands on libx264 given the
# threads its frames keep to its rate, and no case leaves a file above its target or
# anything of its own beside it: a target too small, an output that is there, a name of every
# awkward character, no FFmpeg, a folder that cannot be written, a second fit to the same
# output, FFmpeg failing or crashing, Ctrl+C in a terminal, the terminal closed, SIGTERM in the
# middle of an encode, and lumeto-cli killed outright. Every failure is said as what it is, and
# with --json is a document too.
# usage: cli_fit.sh path/to/lumeto-cli
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
socket="lumeto-fit-test-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "cli_fit: $*" >&2; exit 1; }
source "$(dirname "$(realpath "$0")")/fit-driver.sh"
cd "$work"
mkdir films out
# Whether a process of this test's, started in its folder, matches the pattern: other runs of the
# test side by side have programs of the same names.
runs_here() {
    local p
    for p in $(pgrep -f "$1"); do
        [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$work" ] && return 0
    done
    return 1
}

# 40 s under film grain, a sound track; the second film with two tracks and English subtitles.
ffmpeg -v error -f lavfi -i "testsrc2=size=320x240:rate=25,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 40 -c:v libx264 -crf 14 -preset ultrafast -c:a pcm_s16le films/grain.mkv
printf '1\n00:00:01,000 --> 00:00:05,000\nA line of the film.\n\n2\n00:00:20,000 --> 00:00:25,000\nAnother line.\n' >films/en.srt
ffmpeg -v error -i films/grain.mkv -f lavfi -i "sine=frequency=220:sample_rate=48000:duration=40" -i films/en.srt \
    -map 0:v -map 0:a -map 1:a -map 2:s -c:v copy -c:a pcm_s16le -c:s srt films/tracks.mkv


# An encoder named, or none ("-"): the one the output's ending asks for. The codec and tag the
# file's players look for, and an MP4's index before its media.
for case in "libx264 out/x264.mkv h264 -" "libx264 out/x264.mp4 h264 avc1" "libx265 out/x265.mp4 hevc hvc1" \
    "- out/xvid.avi mpeg4 xvid" "- out/vp9.webm vp9 -"; do
    read -r encoder output codec tag <<<"$case"
    named=()
    [ "$encoder" = - ] || named=(--encoder "$encoder")
    status=0
    "$cli" fit films/grain.mkv -o "$output" --size 2MB "${named[@]}" --json -- -preset veryfast >report.json 2>err || status=$?
    [ "$status" = 0 ] || { cat err >&2; fail "$encoder into $output exits $status"; }
    read -r got_codec got_tag <<<"$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,codec_tag_string \
        -of csv=p=0 "$output" | tr ',' ' ')"
    [ "$got_codec" = "$codec" ] && { [ "$tag" = - ] || [ "${got_tag,,}" = "${tag,,}" ]; } ||
        fail "$output holds $got_codec tagged $got_tag, not $codec tagged $tag"
    if [ "${output##*.}" = mp4 ]; then
        python3 - "$output" <<'PY' || fail "$output keeps its index after its media"
import struct, sys
data, at, boxes = open(sys.argv[1], "rb").read(), 0, []
while at + 8 <= len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    boxes.append(kind)
    at += size if size >= 8 else len(data)
assert boxes.index(b"moov") < boxes.index(b"mdat"), boxes
PY
    fi
    # No progress where standard error is no terminal.
    [ ! -s err ] || fail "fit wrote to a standard error that is no terminal: $(cat err)"
    fits "$output" 2000000
    python3 - "$output" <<'PY' || fail "the report of $output is not what was written"
import json, os, sys
r = json.load(open("report.json"))
assert r["fitted"] and r["bytes"] == os.path.getsize(sys.argv[1]), r
assert 1 <= len(r["encodes"]) <= 3, r
assert all(e["distance_bytes"] == e["bytes"] - 2000000 for e in r["encodes"]), r
print(sys.argv[1], [(e["kbps"], e["bytes"]) for e in r["encodes"]], file=sys.stderr)
PY
done
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm

# Every audio track and the subtitles come along, and the target still holds them.
"$cli" fit films/tracks.mkv -o out/tracks.mkv --size 2MB --audio 96 -- -preset veryfast >report.txt 2>err ||
    { cat err >&2; fail "the film with two tracks and subtitles did not fit"; }
fits out/tracks.mkv 2000000
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 out/tracks.mkv | sort | uniq -c | tr -s ' ' | paste -sd,)
[ "$streams" = " 2 audio, 1 subtitle, 1 video" ] || fail "the fitted film has the streams '$streams'"
grep -q '^out/tracks.mkv: [0-9]* bytes, -[0-9]* bytes (-0\.[0-9]* %) from 2000000; its video [0-9.]* kbit/s as written, set to [0-9]*$' report.txt ||
    fail "the report reads: $(cat report.txt)"
# The rate it says the video came to is the file's own: its video packets over its frames' span.
said=$(sed -n 's/.*its video \([0-9.]*\) kbit\/s as written.*/\1/p' report.txt)
ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time,size -of csv=p=0 out/tracks.mkv |
    python3 -c "
import sys
rows = [l.split(',') for l in sys.stdin.read().split()]
start = min(float(r[0]) for r in rows)
end = max(float(r[0]) + float(r[1]) for r in rows)
kbps = sum(int(r[2]) for r in rows) * 8 / (end - start) / 1000
assert abs(kbps / float(sys.argv[1]) - 1) < 0.005, (kbps, sys.argv[1])
" "$said" || fail "the report's video rate, $said kbit/s, is not the file's"

# Four seconds of 1080p under heavy noise into 3 MB. libx264's rate control learns what a frame
# came to only when its thread is done, and with a thread and a half a core (22 here) such a
# clip came to two and three times its rate, and fit kept a file 65 % under after six encodes:
# libx264 is given a thread a hundred frames, two at the least (here two). Where a second pass is set more than
# 2 % from the rate of the statistics it reads, a first pass of its own comes first. FFmpeg's
# own runs, written down by a stand-in that starts it, say both, whatever the report says.
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=20:allf=t" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 4 -c:v libx264 -crf 18 -preset ultrafast -c:a aac films/noise.mkv
cat >films/ffmpeg-written-down <<EOF
#!/bin/sh
printf '%s\037' "\$@" >>"$work/runs.txt"
echo >>"$work/runs.txt"
exec ffmpeg "\$@"
EOF
chmod +x films/ffmpeg-written-down
"$cli" fit films/noise.mkv -o out/noise.mp4 --size 3MB --scale source --ffmpeg films/ffmpeg-written-down -- -preset veryfast \
    >report.txt 2>err || { cat err report.txt >&2; fail "the noisy 1080p clip did not fit"; }
fits out/noise.mp4 3000000
python3 - runs.txt <<'PY' || fail "libx264's runs for the noisy 1080p clip: $(tr '\037' ' ' <runs.txt)"
import sys
runs = [line.split("\x1f")[:-1] for line in open(sys.argv[1]).read().splitlines() if line]
def value(args, name):
    return args[args.index(name) + 1] if name in args else None
encodes = [args for args in runs if value(args, "-c:v") == "libx264"]
assert encodes, runs
assert all(value(args, "-threads") == "2" for args in encodes), "a run of libx264 has its own count of threads"
statistics, first_passes = None, 0
for args in encodes:
    rate = int(value(args, "-b:v"))
    if value(args, "-pass") == "1":
        statistics, first_passes = rate, first_passes + 1
    elif value(args, "-pass") == "2":
        assert statistics and max(rate, statistics) / min(rate, statistics) <= 1.02, (rate, statistics)
assert first_passes >= 2, "no encode here ran a first pass of its own"
PY
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv noise.mp4
rm out/noise.mp4
rm films/noise.mkv films/ffmpeg-written-down runs.txt

# Names that FFmpeg would take for a protocol are files all the same, for the probe and for FFmpeg.
ln films/grain.mkv "films/x:grain.mkv"
(cd films && "$cli" fit "x:grain.mkv" -o "x:fitted.mkv" --size 2MB --passes 1 -- -preset veryfast >../out.txt 2>../err) ||
    { cat err >&2; fail "a film named x:grain.mkv did not fit"; }
fits "films/x:fitted.mkv" 2000000
rm "films/x:fitted.mkv" "films/x:grain.mkv"
# A name whose characters split or escape FFmpeg's lists of options, in two passes of each
# encoder that keeps statistics: every file of the fit goes where the name says, and nothing of
# it is left in the folder or where the fit was started.
name="meeting 12:30, a=b 'ö' \\ 会议"
for encoder in libx265 libx264; do
    mkdir names
    (cd names && "$cli" fit ../films/grain.mkv -o "$name.mkv" --size 2MB --encoder "$encoder" -- -preset ultrafast >../out.txt 2>../err) ||
        { cat err >&2; fail "$encoder into '$name.mkv' did not fit"; }
    fits "names/$name.mkv" 2000000
    only_expected names "$name.mkv"
    only_expected . films out names report.json report.txt err out.txt
    rm -r names
done

# The output the input itself, however it is spelt: refused, and the film is as it was.
before=$(sha256sum <films/grain.mkv)
for output in films/grain.mkv ./films/../films/grain.mkv; do
    status=0
    "$cli" fit films/grain.mkv -o "$output" --size 2MB --force >out.txt 2>err || status=$?
    [ "$status" = 2 ] && grep -q -- "-o: the output is the input itself" err || fail "the output $output, the input: $status $(cat err)"
done
[ "$(sha256sum <films/grain.mkv)" = "$before" ] || fail "a fit to its own input changed it"

# Two fits to one output at once: the second is refused before it encodes, and the first
# writes its film.
mkdir twice
"$cli" fit films/grain.mkv -o twice/one.mkv --size 2MB --passes 1 -- -preset slower >twice.out 2>twice.err &
first=$!
for _ in $(seq 100); do [ -e twice/.one.mkv.lumeto-claim ] && break; sleep 0.1; done
status=0
"$cli" fit films/grain.mkv -o twice/one.mkv --size 2MB --force >out.txt 2>err || status=$?
[ "$status" = 1 ] && grep -q "^lumeto-cli: another fit is writing 'twice/one.mkv' (process $first); wait for it to end" err ||
    fail "a second fit to the same output: $status $(cat err)"
wait "$first" || { cat twice.err >&2; fail "the first of two fits to one output did not fit"; }
fits twice/one.mkv 2000000
only_expected twice one.mkv
rm -r twice twice.out twice.err

# A length shorter than the film's: that part alone is encoded, to the frame, and fits. At 30
# frames a second in MKV, whose time stamps are whole milliseconds, the last frame ends a hair
# past 5 s.
ffmpeg -v error -f lavfi -i "testsrc2=size=320x240:rate=30,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 12 -c:v libx264 -crf 14 -preset ultrafast -c:a aac films/thirty.mkv
"$cli" fit films/thirty.mkv -o out/part.mkv --size 500kB --length 5s --audio 128 -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the first 5 s of the film did not fit"; }
fits out/part.mkv 500000
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 out/part.mkv)
[ "$frames" = 150 ] || fail "5 s of a 30 fps film came to $frames frames"
grep -q "only the first 5 s of the film's 12[.0-9]* s are encoded" err || fail "fit says of --length: $(cat err)"
rm out/part.mkv films/thirty.mkv

# A film of a low rate fitted to a generous target: no encode is set above the source's own video
# rate, and the report says why the file is so far under.
ffmpeg -v error -f lavfi -i "testsrc2=size=320x240:rate=25" -t 10 -c:v libx264 -b:v 150k -preset veryfast films/low.mkv
source_kbps=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 films/low.mkv |
    awk '{ bytes += $1 } END { print int(bytes * 8 / 10 / 1000) }')
"$cli" fit films/low.mkv -o out/low.mkv --size 5MB --passes 1 --reencode -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the film of a low rate did not fit"; }
grep -q "no encode is set above the source's own video rate, $source_kbps kbit/s" out.txt ||
    fail "the report of the film of a low rate reads: $(cat out.txt)"
awk -v most="$source_kbps" '/^encode [0-9]+: / && $3 > most { exit 1 }' out.txt ||
    fail "an encode went above the source's $source_kbps kbit/s: $(cat out.txt)"
[ "$(stat -c %s out/low.mkv)" -le 5000000 ] || fail "the film of a low rate came above its target"
rm out/low.mkv
# Without --reencode that film is within the target as it is: its streams are copied, packet for
# packet, into MP4; with sound in PCM, which MP4 does not take, it is encoded.
"$cli" fit films/low.mkv -o out/copy.mp4 --size 5MB >out.txt 2>err || { cat err >&2; fail "the film within its target was not copied"; }
grep -q "^out/copy.mp4: [0-9]* bytes, .*; within the target as it is: its streams were copied, not encoded" out.txt ||
    fail "the report of a copy reads: $(cat out.txt)"
packets() { ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" | md5sum; }
[ "$(packets out/copy.mp4)" = "$(packets films/low.mkv)" ] || fail "the copy's video packets are not the source's"
ffmpeg -v error -i films/low.mkv -f lavfi -i "sine=frequency=440:sample_rate=8000" -t 10 -map 0:v -map 1:a -c:v copy \
    -c:a pcm_s16le films/pcm.mkv
"$cli" fit films/pcm.mkv -o out/pcm.mp4 --size 5MB --passes 1 -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the film with PCM sound did not fit"; }
grep -q "its streams do not go into a .mp4 file as they are: it is encoded" err || fail "fit says of the PCM film: $(cat err)"
grep -q '^encode 1: ' out.txt || fail "the PCM film was not encoded: $(cat out.txt)"
rm out/copy.mp4 out/pcm.mp4 films/low.mkv films/pcm.mkv

# A target too small for the audio: nothing is encoded, and the smallest size is named.
status=0
"$cli" fit films/tracks.mkv -o out/small.mkv --size 100kB --audio 96 >out.txt 2>err || status=$?
[ "$status" = 1 ] && [ ! -e out/small.mkv ] || fail "a target too small exits $status"
grep -q 'cannot hold 2 audio track(s) at 96 kbit/s, [0-9]* bytes of subtitles and the container with any video; the smallest size that holds them is about [0-9]* bytes$' err ||
    fail "a target too small says: $(cat err)"

# An output that is there is kept, unless --force says otherwise.
echo "an earlier film" >out/kept.mkv
status=0
"$cli" fit films/grain.mkv -o out/kept.mkv --size 2MB --passes 1 >out.txt 2>err || status=$?
[ "$status" = 1 ] && [ "$(cat out/kept.mkv)" = "an earlier film" ] || fail "an output that is there was not refused ($status)"
grep -q "'out/kept.mkv' is there already; give --force" err || fail "refusing the output says: $(cat err)"
"$cli" fit films/grain.mkv -o out/kept.mkv --size 2MB --passes 1 --force -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "--force did not replace the output"; }
[ "$(stat -c %s out/kept.mkv)" -le 2000000 ] || fail "the forced output is above its target"

# No FFmpeg: named, or not on PATH.
for ffmpeg in "--ffmpeg $work/no/ffmpeg" ""; do
    status=0
    # shellcheck disable=SC2086 # the option and its value, or nothing
    PATH=/nowhere "$cli" fit films/grain.mkv -o out/none.mkv --size 2MB $ffmpeg >out.txt 2>err || status=$?
    [ "$status" = 1 ] && [ ! -e out/none.mkv ] || fail "with no FFmpeg ($ffmpeg) fit exits $status"
    grep -q "was not found; install Debian's ffmpeg package, or give --ffmpeg PATH" err || fail "with no FFmpeg: $(cat err)"
done
# A file that is no film, a bad encoder, a container the encoder does not suit.
echo text >films/notes.txt
status=0
"$cli" fit films/notes.txt -o out/notes.mkv --size 2MB 2>err >/dev/null || status=$?
[ "$status" = 1 ] && grep -q "'films/notes.txt' is no film that FFmpeg can read" err || fail "no film: $status $(cat err)"
status=0
"$cli" fit films/grain.mkv -o out/x.avi --size 2MB --encoder libx264 2>err >/dev/null || status=$?
[ "$status" = 2 ] && grep -q "libx264 goes into a file ending in .mkv or .mp4" err || fail "a wrong container: $status $(cat err)"
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv

# FFmpeg refusing its options: its own words are kept beside the output, and quoted.
status=0
"$cli" fit films/grain.mkv -o out/refused.mkv --size 2MB -- -no-such-option 1 >out.txt 2>err || status=$?
[ "$status" = 1 ] && [ ! -e out/refused.mkv ] || fail "FFmpeg's failure exits $status"
grep -q "FFmpeg failed in the first pass .*; FFmpeg's output is in out/refused.mkv.ffmpeg.log" err &&
    grep -q '^  .*no-such-option' err || fail "FFmpeg's failure says: $(cat err)"
grep -q 'no-such-option' out/refused.mkv.ffmpeg.log || fail "FFmpeg's log is not kept"
rm out/refused.mkv.ffmpeg.log
# What FFmpeg says is quoted, not what an encoder reports of how it is set up; a crash is named
# as one. (Stand-ins for FFmpeg that fail at once: no real FFmpeg fails on cue.)
mkdir fake
cat >fake/ffmpeg <<'SH'
#!/bin/sh
echo "[libx265 @ 0x1] the statistics do not match this film" >&2
echo "x265 [info]: HEVC encoder version 3.5" >&2
echo "x265 [info]: build info [Linux][GCC 12.2.0][64 bit] 8bit+10bit+12bit" >&2
exit 1
SH
printf '#!/bin/sh\nkill -SEGV $$\n' >fake/crash
chmod +x fake/ffmpeg fake/crash
status=0
"$cli" fit films/grain.mkv -o out/quoted.mkv --size 2MB --ffmpeg fake/ffmpeg >out.txt 2>err || status=$?
[ "$status" = 1 ] && grep -q '^  \[libx265 @ 0x1\] the statistics do not match this film$' err && ! grep -q 'x265 \[info\]' err ||
    fail "FFmpeg's error is not what is quoted: $(cat err)"
rm -f out/quoted.mkv.ffmpeg.log
status=0
"$cli" fit films/grain.mkv -o out/crashed.mkv --size 2MB --ffmpeg fake/crash --json >report.json 2>err || status=$?
[ "$status" = 1 ] && grep -q "^lumeto-cli: FFmpeg crashed in the first pass (signal 11 (Segmentation fault))" err ||
    fail "a crash says: $(cat err)"
python3 - <<'PY' || fail "--json on a crash gives: $(cat report.json)"
import json
r = json.load(open("report.json"))
assert r["fitted"] is False and r["status"] == 1 and r["error"].startswith("FFmpeg crashed in the first pass"), r
assert r["target_bytes"] == 2000000 and r["encodes"] == [] if "encodes" in r else True, r
PY
# An output folder that is not there, or cannot be written (a file system mounted read-only,
# where the test may mount one), is named; FFmpeg is not blamed.
status=0
"$cli" fit films/grain.mkv -o nowhere/out.mkv --size 2MB >out.txt 2>err || status=$?
[ "$status" = 1 ] && grep -q "^lumeto-cli: -o: nothing can be written beside 'nowhere/out.mkv': the folder 'nowhere' is not there$" err ||
    fail "a folder that is not there says: $(cat err)"
if mkdir -p readonly && mount -t tmpfs -o size=64k,ro tmpfs readonly 2>/dev/null; then
    status=0
    "$cli" fit films/grain.mkv -o readonly/out.mkv --size 2MB >out.txt 2>err || status=$?
    umount readonly
    [ "$status" = 1 ] && grep -q "^lumeto-cli: -o: nothing can be written beside 'readonly/out.mkv': the folder 'readonly' cannot be written: Read-only file system$" err ||
        fail "a read-only folder says: $(cat err)"
else
    echo "cli_fit: no read-only file system could be mounted here, so a folder that cannot be written is not tried"
fi
rmdir readonly
# A target that leaves the video less than the encoder takes: the least rate it takes is tried,
# and what the film comes to there is named.
status=0
"$cli" fit films/grain.mkv -o out/tiny.mkv --size 20kB --no-audio --json -- -preset veryfast >report.json 2>err || status=$?
[ "$status" = 1 ] || fail "a target too small for any video exits $status: $(cat err)"
grep -q "^lumeto-cli: libx264 takes no rate below [0-9]* kbit/s for this film, and there it came to [0-9]* bytes: the smallest film it makes of it; nothing came within 20000 bytes" err ||
    fail "a target too small for any video says: $(cat err)"
python3 -c 'import json; r = json.load(open("report.json")); assert not r["fitted"] and r["ending"] == "least rate above", r' ||
    fail "--json on a target too small gives: $(cat report.json)"
# The audio and container alone fill the target: the first pass measures them, and says how
# much more would do. MP3 of a 44.1 kHz source takes no rate below 32 kbit/s, and spends that
# where it is set to 24.
status=0
"$cli" fit films/grain.mkv -o out/tiny.avi --size 200kB --audio 24 >out.txt 2>err || status=$?
[ "$status" = 1 ] && grep -q "^lumeto-cli: the audio, subtitles and container alone come to [0-9]* bytes, as the first pass measured them, and leave the video no room; the smallest target with room for it is about [0-9]* bytes; nothing came within 200000 bytes" err ||
    fail "a target the audio fills says: $(cat err)"
# AVI takes no subtitles: said so, and the rest fitted.
"$cli" fit films/tracks.mkv -o out/tracks.avi --size 2MB --encoder libxvid --audio 96 >out.txt 2>err ||
    { cat err >&2; fail "the film with subtitles did not fit into AVI"; }
grep -qx "lumeto-cli: a file ending in .avi takes no subtitles: the film's 1 subtitle track(s) are left out" err ||
    fail "leaving the subtitles out says: $(cat err)"
[ "$(stat -c %s out/tracks.avi)" -le 2000000 ] || fail "out/tracks.avi is above its target"
rm out/tracks.avi

# A film with no video, and a length of 0.
status=0
ffmpeg -v error -f lavfi -i sine -t 5 films/sound.mka
"$cli" fit films/sound.mka -o out/sound.mkv --size 2MB 2>err >/dev/null || status=$?
[ "$status" = 1 ] && grep -q "'films/sound.mka' has no video stream" err || fail "no video: $status $(cat err)"
status=0
"$cli" fit films/grain.mkv -o out/zero.mkv --size 2MB --length 0 2>err >/dev/null || status=$?
[ "$status" = 1 ] && grep -q "the film's length is 0" err || fail "a length of 0: $status $(cat err)"
# A disk that fills up in the middle of the encode (a small memory file system, where the test
# may mount one): the partial file goes, and the message says why.
if mkdir -p small && mount -t tmpfs -o size=600k tmpfs small 2>/dev/null; then
    status=0
    "$cli" fit films/grain.mkv -o small/full.mkv --size 2MB -- -preset veryfast >out.txt 2>err || status=$?
    leftover=$(ls -A small)
    umount small
    [ "$status" = 1 ] || fail "a full disk exits $status"
    grep -q 'the disk is full: the first pass was stopped and its partial file removed' err || fail "a full disk says: $(cat err)"
    [ -z "$leftover" ] || [ "$leftover" = full.mkv.ffmpeg.log ] || fail "a full disk leaves $leftover"
else
    echo "cli_fit: no memory file system could be mounted here, so the full disk is not tried"
fi
rmdir small
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv

# Stopped in the middle, from a terminal with Ctrl+C and by SIGTERM: FFmpeg stops at once, nothing
# is left, and fit ends by the signal it caught. At x264's slowest preset the one pass would take
# minutes to end by itself.
slow=(--passes 1 -- -preset placebo)
tmux -L "$socket" new-session -d -x 150 -y 20 -s fit "bash --norc --noprofile"
# In a loop of two, as a script runs fits: ended by the signal, not an exit status of 130, fit
# stops the loop as any Unix tool does, and the second never starts.
tmux -L "$socket" send-keys -t fit "for n in 1 2; do $(printf '%q' "$cli") fit films/grain.mkv -o out/stopped\$n.mkv --size 2MB ${slow[*]}; done" Enter
screen_shows 'encode 1 of at most 3: [0-9]* %' || { cat screen.txt >&2; fail "no progress line in the terminal"; }
tmux -L "$socket" send-keys -t fit C-c
screen_shows 'interrupted: FFmpeg was stopped, and nothing it wrote is left behind' 200 ||
    { cat screen.txt >&2; fail "fit did not end within 20 s of Ctrl+C"; }
if runs_here 'out/\.stopped1\.mkv'; then fail "FFmpeg goes on after Ctrl+C"; fi
sleep 1
if runs_here 'out/stopped2\.mkv'; then fail "Ctrl+C ended fit by an exit status: the loop went on to the second"; fi
# Ended by the interrupt, fit ends the shell's command line as any Unix tool does; the shell's
# next command reads the status.
tmux -L "$socket" send-keys -t fit "echo status \$?" Enter
screen_shows '^status ' || { cat screen.txt >&2; fail "the shell did not take a command after Ctrl+C"; }
grep -qx 'status 130' screen.txt || { cat screen.txt >&2; fail "Ctrl+C did not end fit by SIGINT, status 130"; }
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv
# The terminal closed under it: the hang-up stops it the same way.
tmux -L "$socket" send-keys -t fit "clear; exec $(printf '%q' "$cli") fit films/grain.mkv -o out/hung-up.mkv --size 2MB -- -preset slow" Enter
screen_shows 'first pass: [0-9]* %' || { cat screen.txt >&2; fail "no progress line before the hang-up"; }
tmux -L "$socket" kill-server
for _ in $(seq 100); do
    runs_here 'out/hung-up.mkv' || break
    sleep 0.1
done
if runs_here 'out/hung-up.mkv'; then fail "fit goes on after its terminal closed"; fi
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv
"$cli" fit films/grain.mkv -o out/stopped.mkv --size 2MB -- -preset slow >out.txt 2>err &
pid=$!
# In the middle of the first pass: the encoder's statistics are being written.
for _ in $(seq 100); do
    ls -a out | grep -q '^\.stopped\.mkv\.lumeto-[0-9]*-pass' && break
    sleep 0.1
done
ls -a out | grep -q '^\.stopped\.mkv\.lumeto-[0-9]*-pass' || fail "fit wrote nothing beside its output to stop in the middle of"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 143 ] || fail "SIGTERM does not end fit by SIGTERM: status $status"
# SIGTERM is passed on to FFmpeg, which ends by it, rather than left to be killed: FFmpeg here in a
# wrapper that writes down the signal it gets.
printf '#!/bin/sh\ntrap %s TERM\n%s "$@" &\nchild=$!\nwait $child\n' \
    "'echo TERM >>$(printf '%q' "$work")/told; kill -TERM \$child; wait \$child; exit 143'" "$(command -v ffmpeg)" >ffmpeg-told
chmod +x ffmpeg-told
"$cli" fit films/grain.mkv -o out/told.mkv --size 2MB --ffmpeg "$work/ffmpeg-told" "${slow[@]}" >out.txt 2>err &
pid=$!
for _ in $(seq 100); do
    runs_here 'out/\.told\.mkv' && break
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || true
[ "$(cat told 2>/dev/null)" = TERM ] || fail "FFmpeg was not told of the SIGTERM"
rm -f told ffmpeg-told
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv
# Killed outright, lumeto-cli takes FFmpeg with it; the next fit of the same output removes what
# the killed one left.
"$cli" fit films/grain.mkv -o out/killed.mkv --size 2MB --passes 1 -- -preset placebo >out.txt 2>err &
pid=$!
for _ in $(seq 100); do
    runs_here 'out/\.killed\.mkv' && break
    sleep 0.1
done
runs_here 'out/\.killed\.mkv' || fail "no FFmpeg to kill lumeto-cli in the middle of"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
for _ in $(seq 100); do
    runs_here 'out/\.killed\.mkv' || break
    sleep 0.1
done
if runs_here 'out/\.killed\.mkv'; then fail "FFmpeg goes on after lumeto-cli was killed"; fi
ls -a out | grep -q '^\.killed\.mkv\.lumeto-' || fail "a killed fit left nothing for the next to remove"
"$cli" fit films/grain.mkv -o out/killed.mkv --size 2MB --passes 1 -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the fit after a killed one did not fit"; }
only_expected out x264.mkv x264.mp4 x265.mp4 xvid.avi vp9.webm tracks.mkv kept.mkv killed.mkv
# Nothing was left in the films' folder either.
only_expected films grain.mkv tracks.mkv en.srt notes.txt sound.mka
echo "lumeto-cli fit: five encoders and containers within 0.4 % under, every track kept, and nothing above a target or left behind: ok"
