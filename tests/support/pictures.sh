# SPDX-License-Identifier: MIT
# What every screenshot test checks of the README's pictures, sourced by each. Each check takes
# the two folders of two renderings and the names of the Italian, English and tuning pictures.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

# Each picture (name:WIDTHxHEIGHT) was written at its size.
pictures_sized() {
    local out=$1 want name size got
    shift
    for want in "$@"; do
        name=${want%%:*}
        size=${want#*:}
        [ -f "$out/$name" ] || fail "$name was not written"
        got=$(png_size "$out/$name")
        [ "$got" = "$size" ] || fail "$name is $got, not $size"
    done
}

# The two languages differ, and the second rendering is the first to the bit.
pictures_repeat() {
    local out=$1 again=$2 name
    shift 2
    cmp -s "$out/$1" "$out/$2" && fail "both languages look the same"
    for name in "$@"; do
        cmp -s "$out/$name" "$again/$name" || fail "$name came out otherwise the second time"
    done
}
