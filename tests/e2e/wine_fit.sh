#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli.exe fit under Wine with a Windows FFmpeg (ffmpeg.exe and ffprobe.exe of the npm
# registry's packages) on the Windows PATH: films of 30 frames a second with two audio tracks,
# named in several scripts, land within 0.4 % under their targets in MP4 and MKV, one of them
# after a first encode that missed; --length-of reads through ffprobe.exe to the microsecond
# ffprobe.exe gives; a portrait clip made upright and an MPEG-TS cut to the frame; ffprobe.exe is
# found beside --ffmpeg, and FFmpeg beside lumeto-cli.exe; Ctrl+C in a terminal, a closed console and lumeto-cli.exe killed
# outright each stop FFmpeg, and what is left is removed at once or by the next fit of the same
# output; the progress line shows no escape sequence as text; the messages say what a Windows
# user does.
# usage: wine_fit.sh path/to/lumeto-cli.exe FOLDER-OF-FFMPEG.EXE
#        (WINEPREFIX: a prefix made by the caller)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/x11-driver.sh"
source "$here/fit-driver.sh"
in_virtual_display "$@"
exe=$(realpath "$1")
ffmpeg_dir=$(realpath "$2")
work=$(mktemp -d)
socket="lumeto-wine-fit-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; kill "${wm_pid:-}" 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEDEBUG=-all
cd "$work"
mkdir films out
# ffmpeg.exe and ffprobe.exe in a folder of their own on the Windows PATH; another folder holds
# ffmpeg.exe and ffprobe.exe where PATH does not lead.
mkdir path beside
cp "$ffmpeg_dir/ffmpeg.exe" "$ffmpeg_dir/ffprobe.exe" path/
cp "$ffmpeg_dir/ffmpeg.exe" "$ffmpeg_dir/ffprobe.exe" beside/
winpath() { winepath -w "$1" 2>/dev/null; }
with_ffmpeg=$(winpath "$work/path")
fit() { WINEPATH=$with_ffmpeg wine "$exe" fit "$@"; }

# A screen recorder's kind of film: 30 frames a second, time stamps to the millisecond in MKV,
# two sound tracks; named in Cyrillic and Japanese.
film="films/фильм 映画.mkv"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=30,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -f lavfi -i "sine=frequency=220:sample_rate=44100" -t 20 \
    -map 0:v -map 1:a -map 2:a -c:v libx264 -crf 16 -preset ultrafast -c:a aac "$film"

audio_tracks() { ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$1" | wc -l; }

# Into MP4 and MKV in two passes with libx264, and into AVI with libxvid in one, whose first
# encode misses. (This FFmpeg's libxvid makes its second pass as if there had been no first.)
for output in "out/öß 映画.mp4" "out/ёж.mkv" "out/xvid.avi"; do
    encoder=libx264 passes=2
    [ "${output##*.}" = avi ] && encoder=libxvid passes=1
    status=0
    fit "$film" -o "$output" --size 2MB --encoder "$encoder" --passes "$passes" --json -- -threads 1 >report.json 2>err || status=$?
    [ "$status" = 0 ] || { cat err >&2; fail "$output exits $status"; }
    fits "$output" 2000000
    [ "$(audio_tracks "$output")" = 2 ] || fail "$output lacks an audio track"
    python3 - "$output" "$encoder" <<'PY' || fail "the report of $output is not what was written"
import json, os, sys
r = json.loads(open("report.json", encoding="utf-8").read())
assert r["fitted"] and r["bytes"] == os.path.getsize(sys.argv[1]), r
if sys.argv[2] == "libxvid":
    assert len(r["encodes"]) >= 2 and abs(r["encodes"][0]["distance_percent"]) > 0.4, r
print(sys.argv[1], [(e["kbps"], e["bytes"]) for e in r["encodes"]], file=sys.stderr)
PY
done
fitted=("öß 映画.mp4" "ёж.mkv" "xvid.avi")

# A length shorter than the film's: that part alone is encoded, to the frame.
fit "$film" -o out/part.mkv --size 1MB --length 5s >out.txt 2>err || { cat err >&2; fail "the first 5 s of the film did not fit"; }
fits out/part.mkv 1000000
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 out/part.mkv)
[ "$frames" = 150 ] || fail "5 s of a 30 fps film came to $frames frames"
rm out/part.mkv

# What fit chooses, read through ffprobe.exe and made by the Windows FFmpeg: 720p60 with a stereo
# and a 5.1 track, the part from 1 s to 3 s of the second track alone, where bits are scarce: a
# smaller 16:9 picture, half the frames, the 5.1 mixed down; then every track copied as it is.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1280x720:rate=60" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
    -f lavfi -i "sine=frequency=220:sample_rate=48000" -t 4 -map 0 -map 1 -map 2 -c:v libx264 -crf 16 -preset ultrafast \
    -c:a aac -ac:a:0 2 -b:a:1 384k -ac:a:1 6 films/hd60.mkv
fit films/hd60.mkv -o out/chosen.mp4 --size 250kB --from 1s --to 3s --audio-track 2 -- -preset veryfast >out.txt 2>err ||
    { cat err out.txt >&2; fail "the part of the 720p60 film did not fit"; }
[ "$(stat -c %s out/chosen.mp4)" -le 250000 ] || fail "out/chosen.mp4 is above its target"
read -r width height <<<"$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 out/chosen.mp4 | tr ',' ' ')"
[ "$height" -lt 720 ] && [ $((width * 9 - height * 16)) -le 32 ] && [ $((height * 16 - width * 9)) -le 32 ] ||
    fail "the scarce part came out ${width}x${height}: $(cat out.txt)"
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 out/chosen.mp4)
[ "$frames" = 60 ] || fail "2 s of 60 fps, halved, came to $frames frames"
[ "$(ffprobe -v error -select_streams a -show_entries stream=sample_rate,channels -of csv=p=0 out/chosen.mp4)" = "48000,2" ] ||
    fail "--audio-track 2 of 5.1 did not keep the second track, mixed down: $(cat out.txt)"
tr -d '\r' <out.txt | grep -q "^audio track 2: aac [0-9]* kbit/s, mixed down to stereo, from the budget$" ||
    fail "the report of the part reads: $(cat out.txt)"
fit films/hd60.mkv -o out/copied.mkv --size 1MB --audio copy -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the 720p60 film with its audio copied did not fit"; }
[ "$(hashes out/copied.mkv a:0)" = "$(hashes films/hd60.mkv a:0)" ] && [ "$(hashes out/copied.mkv a:1)" = "$(hashes films/hd60.mkv a:1)" ] ||
    fail "the copied audio's packets are not the source's"
# --scale best scores its candidates through the Windows FFmpeg's ssim filter.
fit films/hd60.mkv -o out/best.mkv --size 250kB --to 2s --scale best --json -- -preset veryfast >report.json 2>err ||
    { cat err >&2; fail "the 720p60 film at --scale best did not fit"; }
python3 - "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 out/best.mkv)" <<'PY' ||
import json, sys
p = json.loads(open("report.json", encoding="utf-8").read())["picture"]
top = max(p["candidates"], key=lambda c: c["ssim"])
assert len(p["candidates"]) >= 2 and all(0 < c["ssim"] <= 1 for c in p["candidates"]), p
assert sys.argv[1] == "%d,%d" % (top["width"], top["height"]) == "%d,%d" % (p["width"], p["height"]), (sys.argv[1], p)
PY
    fail "--scale best under Wine reports $(cat report.json)"
[ "$(stat -c %s out/best.mkv)" -le 250000 ] || fail "out/best.mkv is above its target"
rm out/chosen.mp4 out/copied.mkv out/best.mkv

# A phone's portrait clip, its turn read through ffprobe.exe: made upright, 9:16. And a cut from
# an MPEG-TS whose stamps start late, to the frame: every frame shows its number as its grey.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=640x360:rate=30" -t 2 -c:v libx264 -crf 20 -preset ultrafast films/phone.mp4
python3 "$here/../support/turn.py" films/phone.mp4 90
fit films/phone.mp4 -o out/phone.mkv --size 150kB --scale 320 >out.txt 2>err || { cat err >&2; fail "the portrait clip did not fit"; }
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 out/phone.mkv)" = 180,320 ] ||
    fail "the portrait clip came out $(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 out/phone.mkv)"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=25,geq=lum='16+mod(N\,200)':cb=128:cr=128" -t 8 \
    -c:v libx264 -crf 10 -preset ultrafast -g 50 -output_ts_offset 11.4 -f mpegts films/numbered.ts
fit films/numbered.ts -o out/cut.mkv --size 200kB --from 3s --to 5s >out.txt 2>err || { cat err >&2; fail "the TS cut did not fit"; }
shown=$(ffmpeg -nostdin -v error -i out/cut.mkv -frames:v 1 -vf scale=8:8:flags=neighbor -f rawvideo -pix_fmt yuv420p - |
    python3 -c "import sys; print(round(sum(sys.stdin.buffer.read()[:64]) / 64) - 16)")
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 out/cut.mkv)
[ "$shown" = 75 ] && [ "$frames" = 50 ] || fail "the TS cut from 3 s to 5 s starts at frame $shown and has $frames frames"
rm out/phone.mkv out/cut.mkv

# A film of a low rate fitted to a generous target: its rate, read through ffprobe.exe, bounds
# every encode.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=320x240:rate=25" -t 10 -c:v libx264 -b:v 150k -preset veryfast films/low.mkv
source_kbps=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 films/low.mkv |
    awk '{ bytes += $1 } END { print int(bytes * 8 / 10 / 1000) }')
fit films/low.mkv -o out/low.mkv --size 5MB --passes 1 --reencode >out.txt 2>err || { cat err >&2; fail "the film of a low rate did not fit"; }
tr -d '\r' <out.txt | grep -q "no encode is set above the source's own video rate, $source_kbps kbit/s" ||
    fail "the report of the film of a low rate reads: $(cat out.txt)"
rm out/low.mkv
# Without --reencode it is copied, packet for packet.
fit films/low.mkv -o out/copy.mp4 --size 5MB >out.txt 2>err || { cat err >&2; fail "the film within its target was not copied"; }
tr -d '\r' <out.txt | grep -q "within the target as it is: its streams were copied, not encoded" ||
    fail "the report of a copy reads: $(cat out.txt)"
packets() { ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" | md5sum; }
[ "$(packets out/copy.mp4)" = "$(packets films/low.mkv)" ] || fail "the copy's video packets are not the source's"
rm out/copy.mp4

# The length through ffprobe.exe, to the microsecond ffprobe.exe gives, for every container. (This
# ffprobe.exe is FFmpeg 6.0, which reads an MP4's length 133 us shorter than Debian's 5.1 does.)
src=(-f lavfi -i testsrc=size=96x64:rate=30000/1001 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2.52)
ffmpeg -nostdin -v error "${src[@]}" -c:v libx264 -c:a aac films/a.mkv
ffmpeg -nostdin -v error "${src[@]}" -c:v libx264 -c:a aac films/a.mp4
ffmpeg -nostdin -v error "${src[@]}" -c:v mpeg4 -c:a libmp3lame films/a.avi
ffmpeg -nostdin -v error "${src[@]}" -c:v mpeg2video -c:a mp2 films/a.ts
for f in films/a.mkv films/a.mp4 films/a.avi films/a.ts "$film"; do
    probed=$(wine path/ffprobe.exe -v error -show_entries format=duration -of csv=p=0 "$f" | tr -d '\r')
    want=$((10#${probed/./}))
    got=$(WINEPATH=$with_ffmpeg wine "$exe" rate --length-of "$f" --size 1MB --json | tr -d '\r' |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["film"]["microseconds"])')
    [ "$got" = "$want" ] || fail "$f lasts $probed s by ffprobe.exe, $got us by lumeto-cli.exe"
done

# ffprobe.exe beside the FFmpeg named, where PATH holds neither.
beside_ffmpeg=$(winpath "$work/beside/ffmpeg.exe")
WINEPATH='C:\windows' wine "$exe" fit "$film" -o out/beside.mkv --size 2MB --ffmpeg "$beside_ffmpeg" --passes 1 \
    >out.txt 2>err || { cat err >&2; fail "fit with --ffmpeg and no ffprobe.exe on PATH did not find the one beside it"; }
[ -f out/beside.mkv ] || fail "fit with --ffmpeg wrote nothing"
rm out/beside.mkv
# FFmpeg unpacked beside lumeto-cli.exe, with neither on PATH nor named: found there.
cp "$exe" beside/
WINEPATH='C:\windows' wine beside/lumeto-cli.exe fit "$film" -o out/beside.mkv --size 2MB --passes 1 >out.txt 2>err ||
    { cat err >&2; fail "fit did not find the FFmpeg beside lumeto-cli.exe"; }
[ -f out/beside.mkv ] || fail "fit with FFmpeg beside lumeto-cli.exe wrote nothing"
rm out/beside.mkv beside/lumeto-cli.exe
# No FFmpeg at all: what a Windows user does.
status=0
WINEPATH='C:\windows' wine "$exe" fit "$film" -o out/none.mkv --size 2MB >out.txt 2>err || status=$?
[ "$status" = 1 ] && grep -q 'install FFmpeg for Windows (ffmpeg.org lists builds) and put the folder that holds ffmpeg.exe and ffprobe.exe on PATH' err ||
    fail "with no FFmpeg fit says: $(cat err)"
if grep -q Debian err; then fail "a Windows user is told about Debian: $(cat err)"; fi

# Several films onto one target, two side by side, into a folder given the Windows way: the total
# within 0.4 % under it, the film under grain given more than the quiet one; run again, both kept.
ffmpeg -nostdin -v error -f lavfi -i "color=c=0x404860:size=320x240:rate=30" -f lavfi -i "sine=frequency=330:sample_rate=48000" \
    -t 10 -c:v libx264 -crf 16 -preset ultrafast -c:a aac films/quiet.mkv
status=0
fit films/quiet.mkv "$film" -o 'out\many\' --size 1500kB --jobs 2 --json -- -threads 1 >many.json 2>err || status=$?
[ "$status" = 0 ] || { cat err >&2; fail "two films onto one target exit $status"; }
python3 - <<'PY' || fail "two films onto one target did not land their total"
import json, os
r = json.loads(open("many.json", encoding="utf-8").read())
files = [os.path.join("out", "many", os.path.basename(f["output"].replace("\\", "/"))) for f in r["films"]]
total = sum(os.path.getsize(f) for f in files)
assert 1500000 * 0.996 <= total <= 1500000 and r["bytes"] == total, (total, r["bytes"])
assert r["films"][1]["share_bytes"] > 2 * r["films"][0]["share_bytes"], r["films"]
PY
fit films/quiet.mkv "$film" -o 'out\many\' --size 1500kB --json >again.json 2>err || { cat err >&2; fail "the same fit again exits $?"; }
python3 -c "import json; r = json.loads(open('again.json', encoding='utf-8').read()); assert [f['state'] for f in r['films']] == ['kept', 'kept'], r" ||
    fail "the same fit again did not keep both films"
rm -r out/many films/quiet.mkv

# FFmpeg at work on an output: the hidden files of the fit named after it, as FFmpeg's
# arguments give them ("file:out\.stopped.mkv.lumeto-32-1.mkv").
# The outputs of the fits stopped below are named after this run, so that runs of the test side
# by side, each in a prefix of its own, see only their own FFmpeg and lumeto-cli.exe.
run=$$
ffmpeg_runs() { pgrep -f "file:.*\\.$1\.lumeto-" >/dev/null; }
# FFmpeg at work on the output ($1): the same FFmpeg there a second later. An FFmpeg before 5.1,
# as this one is, is first run for a moment that shows it takes -vsync rather than -fps_mode, and
# a look that falls between the two runs sees none.
ffmpeg_at_work() {
    local first
    first=$(pgrep -f "file:.*\\.$1\.lumeto-" | head -1)
    [ -n "$first" ] || return 1
    sleep 1
    pgrep -f "file:.*\\.$1\.lumeto-" | grep -qx "$first"
}
wait_no_ffmpeg() { # the output's name; up to ten seconds
    for _ in $(seq 100); do
        ffmpeg_runs "$1" || return 0
        sleep 0.1
    done
    fail "FFmpeg goes on writing $1"
}
# Until FFmpeg works on the output ($1), or the program started for it ($2) has ended; Wine on a
# busy machine may take half a minute to start the two of them and ffprobe.exe between.
wait_ffmpeg() {
    for _ in $(seq 1200); do
        ffmpeg_at_work "$1" && return 0
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.1
    done
}
# x264's slowest preset: minutes for the one pass to end by itself.
slow=(--size 2MB --passes 1 -- -preset placebo)

# Ctrl+C at a terminal: the progress line is drawn without escape sequences shown as text, and
# FFmpeg is stopped with nothing left.
tmux -L "$socket" new-session -d -x 150 -y 20 -s fit "bash --norc --noprofile"
tmux -L "$socket" send-keys -t fit "cd $(printf '%q' "$work") && WINEPATH=$(printf '%q' "$with_ffmpeg") wine $(printf '%q' "$exe") fit $(printf '%q' "$film") -o out/stopped-$run.mkv ${slow[*]}" Enter
screen_shows 'encode 1 of at most 3: [0-9]* %' 1200 || { cat screen.txt >&2; fail "no progress line in the terminal"; }
sleep 2
tmux -L "$socket" capture-pane -p -t fit >screen.txt
if grep -q '\[K' screen.txt; then cat screen.txt >&2; fail "the progress line shows an escape sequence as text"; fi
tmux -L "$socket" send-keys -t fit C-c
screen_shows 'interrupted: FFmpeg was stopped, and nothing it wrote is left behind' 200 ||
    { cat screen.txt >&2; fail "Ctrl+C did not stop fit"; }
wait_no_ffmpeg stopped-$run.mkv
only_expected out "${fitted[@]}"

# A closed console: the console window closed from its frame, as a user closes it, under a
# window manager. FFmpeg stops with it; what Wine leaves of the fit, the next fit removes.
# What the fit says goes to a file, through the console's own shell: where it ends before FFmpeg
# runs, that says why.
start_window_manager
cp "$film" films/console.mkv
printf '@"%s" fit "%s" -o "%s" %s 2>"%s"\r\n' "$(winpath "$exe")" "$(winpath "$work/films/console.mkv")" \
    "$(winpath "$work/out/closed-$run.mkv")" "${slow[*]}" "$(winpath "$work/console-err.txt")" >console.bat
WINEPATH=$with_ffmpeg wine wineconsole cmd /c "$(winpath "$work/console.bat")" >console.log 2>&1 &
# Wine's console launcher may end before the program in the console has started, let alone
# FFmpeg: until FFmpeg works on the output, or the fit in the console has said something and
# ended, up to two minutes.
for _ in $(seq 1200); do
    ffmpeg_at_work "closed-$run.mkv" && break
    [ -s console-err.txt ] && ! pgrep -f "lumeto-cli.exe.* fit .*closed-$run.mkv" >/dev/null && break
    sleep 0.1
done
ffmpeg_runs closed-$run.mkv || {
    cat console.log console-err.txt >&2
    fail "no FFmpeg in the console to close; of the fit, these run: $(pgrep -fa "closed-$run" | paste -sd'|')"
}
# The console's title names the program it runs: its shell.
console_title='cmd\.exe'
# Wine lets a console window that has just come up pass over its first close at times (seen once
# in a few runs, the window there and active), and the second always takes: a user closes it
# again, and so does this, up to three times.
for press in 1 2 3; do
    console=$(xdotool search --onlyvisible --name "$console_title" | head -1)
    [ -n "$console" ] || break
    xdotool windowactivate --sync "$console"
    keys alt+F4
    for _ in $(seq 30); do
        [ -n "$(xdotool search --onlyvisible --name "$console_title")" ] || break 2
        sleep 0.1
    done
done
[ "$press" -gt 1 ] || [ -n "${console:-}" ] ||
    fail "no console window to close"
[ -z "$(xdotool search --onlyvisible --name "$console_title")" ] || fail "the console window is still open after three closes"
wait_no_ffmpeg closed-$run.mkv
wineserver -w
fit "$film" -o out/closed-$run.mkv --size 2MB --passes 1 -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the fit after a closed console did not fit"; }
only_expected out "${fitted[@]}" closed-$run.mkv
rm out/closed-$run.mkv

# Killed outright: FFmpeg goes with lumeto-cli.exe, which the Windows job it put FFmpeg in sees to.
fit "$film" -o out/killed-$run.mkv "${slow[@]}" >out.txt 2>err &
wait_ffmpeg killed-$run.mkv $!
ffmpeg_runs killed-$run.mkv || { cat out.txt err >&2; fail "no FFmpeg to kill lumeto-cli.exe in the middle of"; }
pkill -KILL -f "lumeto-cli.exe fit .*killed-$run.mkv"
wait_no_ffmpeg killed-$run.mkv
wineserver -w
fit "$film" -o out/killed-$run.mkv --size 2MB --passes 1 -- -preset veryfast >out.txt 2>err ||
    { cat err >&2; fail "the fit after a killed one did not fit"; }
only_expected out "${fitted[@]}" killed-$run.mkv
echo "lumeto-cli.exe fit under Wine with a Windows FFmpeg: MP4, MKV and AVI within 0.4 % under, names in any script, lengths through ffprobe.exe, stopped four ways with nothing left: ok"
