#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes a turn into the display matrix of an MP4's first track, as a phone stores a portrait
# clip: the picture stays on its side, and players turn it upright.
# usage: turn.py FILM.mp4 90|180|270
import struct
import sys

path, degrees = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
one = 1 << 16
a, b, c, d = {90: (0, one, -one, 0), 180: (-one, 0, 0, -one), 270: (0, -one, one, 0)}[degrees]
at = data.find(b"tkhd") - 4
assert at >= 0
version = data[at + 8]
m = at + (60 if version == 1 else 48)
struct.pack_into(">9i", data, m, a, b, 0, c, d, 0, 0, 0, 1 << 30)
open(path, "wb").write(data)
