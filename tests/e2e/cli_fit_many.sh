#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lumeto-cli fit of several films with real encodes by Debian's ffmpeg: a quiet talk, fast
# motion and a picture under grain onto one target land their total within 0.4 % under it, the
# grain given more than the talk, and each to its own size lands in its own window; a budget
# too small says which film cannot have its least before anything is encoded; Ctrl+C in a
# terminal, then SIGKILL, leave only whole films, and the same command run again keeps them and
# makes the rest; two films of the same name (in another script) from different folders get
# names of their own.
# usage: cli_fit_many.sh path/to/lumeto-cli
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
socket="lumeto-many-test-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "cli_fit_many: $*" >&2; exit 1; }
source "$(dirname "$(realpath "$0")")/fit-driver.sh"
cd "$work"
mkdir films a b

# 8 s each: a still slide that barely moves, a test pattern in motion, the same under heavy grain.
ffmpeg -v error -f lavfi -i "color=c=0x404860:size=480x270:rate=25,drawbox=x='100+20*sin(t)':y=80:w=120:h=60:color=white:t=fill" \
    -f lavfi -i "sine=frequency=220:sample_rate=48000" -t 8 -c:v libx264 -crf 12 -preset ultrafast -c:a pcm_s16le films/talk.mkv
ffmpeg -v error -f lavfi -i "testsrc2=size=480x270:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 8 \
    -c:v libx264 -crf 12 -preset ultrafast -c:a pcm_s16le films/motion.mkv
ffmpeg -v error -f lavfi -i "testsrc2=size=480x270:rate=25,noise=alls=25:allf=t" -f lavfi -i "sine=frequency=660:sample_rate=48000" \
    -t 8 -c:v libx264 -crf 12 -preset ultrafast -c:a pcm_s16le films/grain.mkv
films=(films/talk.mkv films/motion.mkv films/grain.mkv)

# Every film in folder $1 is whole: it plays to its end without an error.
whole() {
    local f
    for f in "$1"/*.mkv; do
        [ -e "$f" ] || continue
        [ -z "$(ffmpeg -v error -i "$f" -f null - 2>&1)" ] || fail "$f does not play through"
        python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - 8) < 0.2 else 1)" \
            "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")" || fail "$f is not the film's 8 s"
    done
}

# One budget: the total within the window, each film's share by its need.
status=0
"$cli" fit "${films[@]}" -o shared --size 1500kB --json -- -preset veryfast >shared.json 2>err || status=$?
[ "$status" = 0 ] || { cat err >&2; fail "three films onto one target exit $status"; }
python3 - <<'PY' || fail "the report of the shared budget is not what was written"
import json, os
r = json.load(open("shared.json"))
files = {f["input"]: f for f in r["films"]}
total = sum(os.path.getsize(f["output"]) for f in r["films"])
assert r["bytes"] == total and r["target_bytes"] == 1500000, r
assert 1500000 * 0.996 <= total <= 1500000, total
assert r["within_window"] and r["fitted"], r
talk, grain = files["films/talk.mkv"], files["films/grain.mkv"]
assert grain["need_kbps"] > 4 * talk["need_kbps"], (talk["need_kbps"], grain["need_kbps"])
assert grain["share_bytes"] > 3 * talk["share_bytes"], (talk["share_bytes"], grain["share_bytes"])
for f in r["films"]:
    assert f["state"] == "made" and f["bytes"] <= f["share_bytes"], f
print("shared:", [(f["input"], f["share_bytes"], f["bytes"], round(f["need_kbps"])) for f in r["films"]], total)
PY
only_expected shared talk.mkv motion.mkv grain.mkv .lumeto-fit.json
whole shared

# A size for each: every one in its own window, but the talk, whose source's own video rate
# no encode goes above comes nowhere near it, and says so.
"$cli" fit "${films[@]}" -o each --each 400kB --jobs 3 -- -preset veryfast >each.txt 2>err || { cat err >&2; fail "--each exits $?"; }
# Never above; within the window, or the report says why not (at 8 s a step of the rate is a
# quarter of the window, and libx264 scatters by as much on some counts of cores).
for f in motion grain; do
    size=$(stat -c %s "each/$f.mkv")
    [ "$size" -le 400000 ] || fail "each/$f.mkv is $size bytes, above its size"
    [ "$((size * 1000))" -ge 398400000 ] || grep -q "each/$f.mkv: .*outside the window of 0.4 % under it: " each.txt ||
        fail "each/$f.mkv is $size bytes, more than 0.4 % under its size, and its line says not why: $(cat each.txt)"
done
[ "$(stat -c %s each/talk.mkv)" -le 400000 ] || fail "each/talk.mkv is above its size"
grep -q "each/talk.mkv: .*no encode is set above the source's own video rate" each.txt || fail "the talk's line does not say why it is under: $(cat each.txt)"
grep -q '^total: ' each.txt || fail "the report of --each has no total: $(cat each.txt)"
whole each

# Too small for the films' audio and container: which one, before anything is encoded.
status=0
"$cli" fit "${films[@]}" -o small --size 60kB >out.txt 2>err || status=$?
[ "$status" = 1 ] || fail "a budget too small exits $status"
grep -q "cannot give every film the least" err || fail "a budget too small says: $(cat err)"
grep -q "'films/talk.mkv' needs" err || fail "a budget too small does not say which film: $(cat err)"
[ ! -e small ] || fail "a budget too small left a folder behind: $(ls -A small)"

# Two films of the same name, in a script of its own, from two folders.
cp films/talk.mkv a/映画.mkv
cp films/motion.mkv b/映画.mkv
"$cli" fit a/映画.mkv b/映画.mkv -o named --size 600kB --json -- -preset veryfast >named.json 2>err ||
    { cat err >&2; fail "two films of one name exit $?"; }
only_expected named 映画.mkv 映画-2.mkv .lumeto-fit.json
cmp -s <(hashes named/映画.mkv v:0) <(hashes named/映画-2.mkv v:0) && fail "the two films of one name came out as one"
whole named

# Stopped with Ctrl+C in a terminal once the first film is made: that film stays whole, nothing
# half-made is left, and fit ends by the signal. At a slow preset the rest takes long enough.
tmux -L "$socket" new-session -d -x 200 -y 20 -s fit "bash --norc --noprofile"
run="$(printf '%q' "$cli") fit ${films[*]} -o stopped --size 1500kB --jobs 1 -- -preset slower"
tmux -L "$socket" send-keys -t fit "$run" Enter
screen_shows 'film [0-9] of 3 .* | all [0-9]* %' 300 || { cat screen.txt >&2; fail "no progress line of every film in the terminal"; }
for _ in $(seq 600); do
    [ "$(ls stopped/*.mkv 2>/dev/null | wc -l)" -ge 1 ] && break
    sleep 0.1
done
made=$(ls stopped/*.mkv 2>/dev/null | wc -l)
[ "$made" -ge 1 ] || fail "no film was made within a minute"
[ "$made" -lt 3 ] || fail "every film was made before Ctrl+C"
tmux -L "$socket" send-keys -t fit C-c
screen_shows 'interrupted\|stopped' 200 || { cat screen.txt >&2; fail "fit did not end within 20 s of Ctrl+C"; }
tmux -L "$socket" send-keys -t fit "echo status \$?" Enter
screen_shows '^status ' || { cat screen.txt >&2; fail "the shell did not take a command after Ctrl+C"; }
grep -qx 'status 130' screen.txt || { cat screen.txt >&2; fail "Ctrl+C did not end fit by SIGINT, status 130"; }
tmux -L "$socket" kill-server
whole stopped
for f in stopped/.[!.]*; do
    [ "${f##*/}" = .lumeto-fit.json ] || fail "Ctrl+C left $f"
done
declare -A kept
for f in stopped/*.mkv; do kept[$f]=$(md5sum <"$f"); done

# Killed outright in the middle of the next film: the films made stay whole.
"$cli" fit "${films[@]}" -o stopped --size 1500kB --jobs 1 -- -preset slower >again.txt 2>err &
pid=$!
for _ in $(seq 300); do
    ls -a stopped | grep -q '\.lumeto-[0-9]*-' && break
    sleep 0.1
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pkill -KILL -f "$work/stopped/\." 2>/dev/null || true
whole stopped

# The same command again: what is made is kept as it is, the rest made, the total landed.
status=0
"$cli" fit "${films[@]}" -o stopped --size 1500kB --json -- -preset veryfast >resumed.json 2>err || status=$?
[ "$status" = 0 ] || { cat err >&2; fail "the same command run again exits $status"; }
for f in "${!kept[@]}"; do
    [ "$(md5sum <"$f")" = "${kept[$f]}" ] || fail "$f, made before the stop, was made again"
done
python3 - <<'PY' || fail "the resumed run did not land the total"
import json, os
r = json.load(open("resumed.json"))
states = sorted(f["state"] for f in r["films"])
assert "kept" in states and "made" in states, states
total = sum(os.path.getsize(f["output"]) for f in r["films"])
assert 1500000 * 0.996 <= total <= 1500000 and r["bytes"] == total, total
PY
only_expected stopped talk.mkv motion.mkv grain.mkv .lumeto-fit.json
whole stopped

# Run again once all is made: nothing is encoded, and every film is as it was.
before=$(cat stopped/*.mkv | md5sum)
"$cli" fit "${films[@]}" -o stopped --size 1500kB >done.txt 2>err || { cat err >&2; fail "a run with all made exits $?"; }
[ "$(cat stopped/*.mkv | md5sum)" = "$before" ] || fail "a run with every film made changed them"
grep -q 'kept' done.txt || fail "a run with every film made does not say they are kept: $(cat done.txt)"
echo "cli_fit_many: all cases passed"
