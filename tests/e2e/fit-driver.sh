# SPDX-License-Identifier: MIT
# Helpers for the tests of fit, on Linux and under Wine; sourced by them. The sourcing script
# defines `fail`, and `socket`, the tmux server of its terminal, whose session is "fit".

# Fails unless folder $1 holds only the names that follow it: nothing fit made is left there.
only_expected() {
    local folder=$1 f name a allowed
    shift
    for f in "$folder"/* "$folder"/.[!.]*; do
        [ -e "$f" ] || continue
        name=${f##*/} allowed=
        for a in "$@"; do [ "$name" = "$a" ] && allowed=1; done
        [ -n "$allowed" ] || fail "$folder holds $name, which no one asked for"
    done
}

# Fails unless file $1 is at or under $2 bytes, and no more than 0.4 % under.
fits() {
    local size
    size=$(stat -c %s "$1")
    [ "$size" -le "$2" ] || fail "$1 is $size bytes, above the target of $2"
    [ "$((size * 1000))" -ge "$(($2 * 996))" ] || fail "$1 is $size bytes, more than 0.4 % under $2"
}

# A checksum of every packet of stream $2 ("a:0") of film $1, in order: two films whose streams
# match it hold the same packets, byte for byte.
hashes() {
    ffprobe -v error -select_streams "$2" -show_entries packet=data_hash -show_data_hash md5 -of csv=p=0 "$1" | md5sum
}

# Waits up to $2 tenths of a second (ten seconds unless given) for the terminal to show a line
# matching $1; leaves what it shows in screen.txt.
screen_shows() {
    for _ in $(seq "${2:-100}"); do
        tmux -L "$socket" capture-pane -p -t fit >screen.txt
        grep -q "$1" screen.txt && return 0
        sleep 0.1
    done
    return 1
}
