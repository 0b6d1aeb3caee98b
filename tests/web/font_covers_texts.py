#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every character of every text the page can show has a glyph in the face the page carries, so
that no caption is drawn in another face where the narrow one is not installed (Windows, macOS,
phones).
usage: font_covers_texts.py lumeto.html command that prints the texts..."""

import base64
import io
import re
import subprocess
import sys

from fontTools.ttLib import TTFont


def main():
    page, command = sys.argv[1], sys.argv[2:]
    with open(page, encoding="utf-8") as f:
        m = re.search(r'font-family: "Lumeto Narrow"; src: url\(data:font/woff;base64,([A-Za-z0-9+/=]+)\)', f.read())
    if not m:
        sys.exit("the page carries no face of its own")
    face = TTFont(io.BytesIO(base64.b64decode(m.group(1))))
    glyphs = face.getBestCmap()
    texts = subprocess.run(command, check=True, capture_output=True).stdout.decode("utf-8")
    wanted = {c for c in texts if c != "\n"} | {chr(c) for c in range(0x20, 0x7F)}
    missing = sorted(c for c in wanted if ord(c) not in glyphs)
    if len(wanted) < 0x5F + 2:
        sys.exit("the texts hold no character beyond ASCII: is the texts program printing them?")
    if missing:
        sys.exit("no glyph in the page's face for: " + " ".join("%r (U+%04X)" % (c, ord(c)) for c in missing))
    print("the page's face has every one of the texts' %d characters" % len(wanted))


if __name__ == "__main__":
    main()
