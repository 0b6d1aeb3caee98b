#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What lumeto-cli fit chooses of a film, with real encodes by Debian's ffmpeg of short generated
# films: a smaller picture and half the frames where bits are scarce and the source's own where
# they are not, the display aspect of an anamorphic source kept, a phone's portrait clip
# upright, sound of every layout into every container, the audio copied packet for packet, one
# track kept or none, 5.1 mixed down to stereo, a part cut to the frame, a download cut short
# fitted as what it holds, and a still picture refused. The report and --json say each choice, and every file fits its target.
# usage: cli_fit_choices.sh path/to/lumeto-cli
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "cli_fit_choices: $*" >&2; exit 1; }
source "$(dirname "$(realpath "$0")")/fit-driver.sh"
turn=$(dirname "$(realpath "$0")")/../support/turn.py
cd "$work"
ff() { ffmpeg -nostdin -v error -y "$@"; }
probe() { ffprobe -v error "$@"; }
fast=(-- -preset veryfast)

# 4 s of 720p at 60 frames a second, a stereo track at 44.1 kHz, a 5.1 track at 48 kHz and subtitles.
printf '1\n00:00:00,500 --> 00:00:02,000\nOne line.\n\n2\n00:00:02,500 --> 00:00:03,500\nAnother.\n' >subs.srt
ff -f lavfi -i "testsrc2=size=1280x720:rate=60" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
    -f lavfi -i "sine=frequency=220:sample_rate=48000" -i subs.srt -t 4 -map 0 -map 1 -map 2 -map 3 \
    -c:v libx264 -crf 16 -preset ultrafast -c:a aac -b:a:0 128k -ac:a:0 2 -b:a:1 384k -ac:a:1 6 -c:s srt film.mkv

# fit FILM OUT SIZE [options...]: fits, with the report in report.json.
fit() {
    local film=$1 out=$2 size=$3
    shift 3
    "$cli" fit "$film" -o "$out" --size "${size}B" --json "$@" >report.json 2>err.txt ||
        { cat err.txt report.json >&2; fail "$film into $out at $size ($*) did not fit"; }
    [ "$(stat -c %s "$out")" -le "$size" ] || fail "$out is $(stat -c %s "$out") bytes, above its target of $size"
}
field() { python3 -c "import json, sys; r = json.load(open('report.json')); print($1)"; }
streams() { probe -show_entries "stream=$2" -select_streams "$3" -of csv=p=0 "$1" | paste -sd' '; }
frames() { probe -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }

# Scarce: 400 kB for 4 s of 720p60. Half the frames, a picture a few rungs down, the 5.1 track
# mixed down to stereo; every track and the subtitles kept.
fit film.mkv scarce.mp4 400000 "${fast[@]}"
size=$(streams scarce.mp4 width,height v:0)
[ "$size" = "$(field 'r["picture"]["width"], r["picture"]["height"]' | tr ' ' ',')" ] ||
    fail "the scarce film is $size, the report says $(field 'r["picture"]')"
read -r width height <<<"$(tr ',' ' ' <<<"$size")"
[ "$height" -lt 720 ] || fail "the scarce film kept its 720 lines: $(field 'r["picture"]["why"]')"
# 16:9 to within the rounding to even pixels.
[ $((width * 9 - height * 16)) -le 32 ] && [ $((height * 16 - width * 9)) -le 32 ] || fail "the scarce film's $size is not 16:9"
[ "$(frames scarce.mp4)" = 120 ] || fail "the scarce film has $(frames scarce.mp4) frames, not half of 240"
[ "$(streams scarce.mp4 channels a)" = "2 2" ] || fail "the scarce film's tracks have $(streams scarce.mp4 channels a) channels"
[ "$(streams scarce.mp4 codec_type s)" = subtitle ] || fail "the scarce film lost its subtitles"
[ "$(field 'r["fps"]["fps"]')" = 30.0 ] && [ "$(field '[t["channels"] for t in r["audio"]["tracks"]]')" = "[2, 2]" ] ||
    fail "the report of the scarce film: $(cat report.json)"
# The same as text: what was chosen, before the encodes.
"$cli" fit film.mkv -o scarce.mkv --size 400000B "${fast[@]}" >report.txt 2>err.txt || { cat err.txt >&2; fail "scarce.mkv"; }
grep -q "^picture: ${width}x${height}, --scale auto: at the source's 1280x720 each pixel of a frame would get 0\.0[0-9]* bits, below libx264's floor of 0\.042" report.txt &&
    grep -q "^frames: 30 a second, half the source's 60: " report.txt &&
    grep -q "^audio track 2: aac [0-9]* kbit/s, mixed down to stereo, from the budget$" report.txt ||
    fail "the report of the scarce film reads: $(cat report.txt)"

# Generous: 4 MB, encoded all the same. The source's picture and frames.
fit film.mkv generous.mkv 4000000 --reencode "${fast[@]}"
[ "$(streams generous.mkv width,height v:0)" = 1280,720 ] && [ "$(frames generous.mkv)" = 240 ] ||
    fail "the generous film is $(streams generous.mkv width,height v:0) with $(frames generous.mkv) frames"
# --scale and --fps given hold, and are encoded though the film would fit as it is.
fit film.mkv fixed.mkv 4000000 --scale 360 --fps 24 "${fast[@]}"
[ "$(streams fixed.mkv width,height v:0)" = 640,360 ] && [ "$(frames fixed.mkv)" = 96 ] ||
    fail "--scale 360 --fps 24 gave $(streams fixed.mkv width,height v:0) with $(frames fixed.mkv) frames"

# --scale best: the rule's picture, those a step either side and the source's own scored on
# samples, the fit at the best of them, every score in the report.
ff -f lavfi -i "mandelbrot=size=960x540:rate=30" -t 6 -c:v libx264 -crf 12 -preset ultrafast mandelbrot.mkv
fit mandelbrot.mkv best.mkv 250000 --scale best "${fast[@]}"
python3 - "$(streams best.mkv width,height v:0)" <<'PY' || fail "--scale best reports $(cat report.json)"
import json, sys
r = json.load(open("report.json"))
p = r["picture"]
assert 2 <= len(p["candidates"]) <= 4, p
assert all(0 < c["ssim"] <= 1 for c in p["candidates"]), p
top = max(p["candidates"], key=lambda c: c["ssim"])
assert (p["width"], p["height"]) == (top["width"], top["height"]), p
assert sys.argv[1] == "%d,%d" % (top["width"], top["height"]), (sys.argv[1], p)
assert p["scoring_seconds"] > 0 and p["why"].startswith("--scale best: the best SSIM on samples of the film"), p
# Each scored at the bytes the fit gives it: its samples within a few per cent of the first rate.
assert all(abs(c["sample_kbps"] / r["first_kbps"] - 1) < 0.06 for c in p["candidates"]), (r["first_kbps"], p["candidates"])
PY

# An anamorphic PAL source, 720x576 of pixels 64:45: drawn square at 16:9.
ff -f lavfi -i "testsrc2=size=720x576:rate=25,setsar=64/45" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 4 \
    -c:v libx264 -crf 16 -preset ultrafast -c:a aac pal.mkv
fit pal.mkv pal.mp4 150000 "${fast[@]}"
read -r width height sar <<<"$(streams pal.mp4 width,height,sample_aspect_ratio v:0 | tr ',' ' ')"
[ "$height" -lt 576 ] && [ "$sar" = 1:1 ] && [ $((width * 9 - height * 16)) -le 32 ] && [ $((height * 16 - width * 9)) -le 32 ] ||
    fail "the anamorphic film came out ${width}x${height} of pixels $sar"

# A phone's portrait clip: stored 1920x1080 with a quarter turn in its display matrix. Chosen,
# scaled and reported upright, 9:16; a height given is its lines as shown.
ff -f lavfi -i "testsrc2=size=1920x1080:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 3 \
    -c:v libx264 -crf 20 -preset ultrafast -c:a aac phone.mp4
python3 "$turn" phone.mp4 90
for scale in auto 720; do
    fit phone.mp4 "phone-$scale.mp4" 250000 --scale "$scale" "${fast[@]}"
    read -r width height <<<"$(streams "phone-$scale.mp4" width,height v:0 | tr ',' ' ')"
    [ "$height" -gt "$width" ] && [ $((width * 16 - height * 9)) -le 32 ] && [ $((height * 9 - width * 16)) -le 32 ] ||
        fail "the portrait clip at --scale $scale came out ${width}x${height}"
    [ "$(field 'r["picture"]["width"], r["picture"]["height"], r["picture"]["source_width"], r["picture"]["source_height"]')" = \
        "$width $height 1080 1920" ] || fail "the portrait clip's report: $(field 'r["picture"]')"
done
[ "$height" = 720 ] || fail "--scale 720 on the portrait clip gave $height lines"

# Sound of every layout into every container's codec: DVD and TV sound's 5.1 with side speakers,
# 7.1 and mono into Opus, AAC and MP3, remapped to the layouts each takes and MP3's mixed down.
ff -f lavfi -i "testsrc2=size=320x180:rate=25" -f lavfi -i "sine=frequency=440,aformat=channel_layouts=5.1(side)" \
    -f lavfi -i "sine=frequency=330,aformat=channel_layouts=7.1" -f lavfi -i "sine=frequency=220" -t 3 -map 0 -map 1 -map 2 -map 3 \
    -c:v libx264 -crf 20 -preset ultrafast -c:a:0 ac3 -b:a:0 448k -c:a:1 flac -c:a:2 aac layouts.mkv
for case in "webm 5.1 7.1 mono" "mp4 5.1 7.1 mono" "avi stereo stereo mono"; do
    read -r ending layouts <<<"$case"
    fit layouts.mkv "layouts.$ending" 3000000 --reencode --passes 1 -- -preset veryfast -deadline realtime -cpu-used 8
    [ "$(streams "layouts.$ending" channel_layout a)" = "$layouts" ] ||
        fail "the tracks of 5.1(side), 7.1 and mono into .$ending came out $(streams "layouts.$ending" channel_layout a)"
done

# The audio copied: its packets are the source's, byte for byte, and counted by their bytes.
fit film.mkv copied.mkv 1500000 --audio copy "${fast[@]}"
[ "$(hashes copied.mkv a:0)" = "$(hashes film.mkv a:0)" ] && [ "$(hashes copied.mkv a:1)" = "$(hashes film.mkv a:1)" ] ||
    fail "the copied audio's packets are not the source's"
[ "$(field '[t["copy"] for t in r["audio"]["tracks"]]')" = "[True, True]" ] || fail "--audio copy reports $(cat report.json)"
# One track kept, the second; and none.
fit film.mkv second.mkv 1500000 --audio-track 2 "${fast[@]}"
[ "$(streams second.mkv sample_rate a)" = 48000 ] || fail "--audio-track 2 kept the tracks of $(streams second.mkv sample_rate a) Hz"
fit film.mkv silent.mkv 1500000 --no-audio "${fast[@]}"
[ -z "$(streams silent.mkv codec_type a)" ] || fail "--no-audio kept audio"
# A copy that the container does not take is refused before any encode.
status=0
"$cli" fit film.mkv -o refused.webm --size 1MB --encoder libvpx-vp9 --audio copy 2>err.txt >/dev/null || status=$?
[ "$status" = 2 ] && grep -q "a file ending in .webm takes no aac audio as it is" err.txt || fail "a copy into WebM: $status $(cat err.txt)"

# A part, from 2 s to 3.5 s of a 30 fps film: 45 frames, and its length in the report.
ff -f lavfi -i "testsrc2=size=320x240:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 6 \
    -c:v libx264 -crf 16 -preset ultrafast -c:a aac thirty.mkv
fit thirty.mkv part.mkv 200000 --from 2s --to 3.5s "${fast[@]}"
[ "$(frames part.mkv)" = 45 ] || fail "the part from 2 s to 3.5 s has $(frames part.mkv) frames"
[ "$(field 'r["part"]["from_seconds"], r["part"]["seconds"]')" = "2.0 1.5" ] || fail "the part reports $(field 'r["part"]')"
# Cuts to the frame in every container, of a film whose every frame shows its number as its
# grey (16 + n % 200), with subtitles at 1-3, 4-6, 8-9 and 14-16 s: from MKV into MKV and MP4,
# from an MPEG-TS whose stamps start at 12.8 s and from an MPEG-PS into MKV. Each starts at the
# part's first frame and holds its frames alone, lasts the part to a frame, and keeps only the
# subtitle that starts within it, moved with it.
printf '1\n00:00:01,000 --> 00:00:03,000\nOne.\n\n2\n00:00:04,000 --> 00:00:06,000\nTwo.\n\n3\n00:00:08,000 --> 00:00:09,000\nThree.\n\n4\n00:00:14,000 --> 00:00:16,000\nFour.\n' >numbered.srt
ff -f lavfi -i "testsrc2=size=320x240:rate=25,geq=lum='16+mod(N\,200)':cb=128:cr=128" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -i numbered.srt -t 20 -map 0 -map 1 -map 2 -c:v libx264 -crf 10 -preset ultrafast -g 50 -c:a aac -c:s srt numbered.mkv
ff -i numbered.mkv -map 0:v -map 0:a -c:v copy -c:a mp2 -output_ts_offset 11.4 -f mpegts numbered.ts
ff -i numbered.mkv -map 0:v -map 0:a -c:v mpeg2video -q:v 2 -g 12 -c:a mp2 -f mpeg numbered.mpg
# The number the first frame of a film shows, and how many frames it has.
shown() { ff -i "$1" -frames:v 1 -vf scale=8:8:flags=neighbor -f rawvideo -pix_fmt yuv420p - | python3 -c "import sys; print(round(sum(sys.stdin.buffer.read()[:64]) / 64) - 16)"; }
for case in "numbered.mkv mkv 5s 10s 125" "numbered.mkv mp4 5s 10s 125" "numbered.ts mkv 5s 10s 125" "numbered.mpg mkv 5s 10s 125" \
    "numbered.mkv mkv 2.04s 4s 51"; do
    read -r source ending from to first <<<"$case"
    out="cut-${source#*.}-$from.$ending"
    fit "$source" "$out" 400000 --from "$from" --to "$to" "${fast[@]}"
    python3 - "$(shown "$out")" "$first" "$(frames "$out")" "${from%s}" "${to%s}" "$(probe -show_entries format=duration -of csv=p=0 "$out")" \
        "$(probe -select_streams s -show_entries packet=pts_time,size -of csv=p=0 "$out" | paste -sd' ')" "$source" <<'PY' ||
import sys
shown, first, frames, start, end, seconds, subtitles, source = sys.argv[1:]
# An MPEG-2 picture of flat grey may come a level off.
assert abs(int(shown) - int(first)) <= 1, ("first frame", shown, first)
assert int(frames) == round((float(end) - float(start)) * 25), ("frames", frames)
assert float(end) - float(start) <= float(seconds) <= float(end) - float(start) + 0.1, ("seconds", seconds)
# MP4's timed text fills the gaps with empty samples of two bytes.
texts = [float(p.split(",")[0]) for p in subtitles.split()] if subtitles else []
texts = [t for p, t in zip(subtitles.split(), texts) if int(p.split(",")[1]) > 2]
if start == "5" and source.endswith(".mkv"):
    assert len(texts) == 1 and abs(texts[0] - 3) < 0.08, ("subtitles", subtitles)
PY
        fail "$source cut from $from to $to into .$ending: the first frame shows $(shown "$out"), $(frames "$out") frames," \
            "$(probe -show_entries format=duration -of csv=p=0 "$out") s, subtitles at" \
            "$(probe -select_streams s -show_entries packet=pts_time,size -of csv=p=0 "$out" | paste -sd' ')"
done

# A download cut short: its header says 20 s, its packets hold about 4. The fit is of what it holds.
ff -f lavfi -i "testsrc2=size=320x240:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 20 \
    -c:v libx264 -b:v 500k -preset ultrafast -c:a aac whole.mkv
head -c 300000 whole.mkv >cut.mkv
fit cut.mkv cut-fitted.mkv 100000 "${fast[@]}"
grep -q "'cut.mkv' is cut short: only [34]\.[0-9]* s of its 20\.[0-9]* s can be read, and the fit is of those" err.txt ||
    fail "fit says of a file cut short: $(cat err.txt)"
python3 - "$(probe -show_entries format=duration -of csv=p=0 cut-fitted.mkv)" "$(field 'r["seconds"]')" <<'PY' ||
import sys
written, fitted = map(float, sys.argv[1:])
assert 3 < fitted < 5 and abs(written - fitted) < 0.2, (written, fitted)
PY
    fail "the file cut short was fitted as $(field 'r["seconds"]') s and came out $(probe -show_entries format=duration -of csv=p=0 cut-fitted.mkv) s"

# A still picture is no film.
ff -f lavfi -i "testsrc2=size=320x240" -frames:v 1 still.png
status=0
"$cli" fit still.png -o still.mkv --size 1MB 2>err.txt >/dev/null || status=$?
[ "$status" = 1 ] && grep -q "'still.png' is a still picture, not a film" err.txt || fail "a still picture: $status $(cat err.txt)"
echo "lumeto-cli fit: the picture, frames, audio and part chosen as the budget and the options say, each within its target: ok"
