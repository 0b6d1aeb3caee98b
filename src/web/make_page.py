#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the page: one HTML file holding the program Emscripten wrote (its WebAssembly inside),
the page's script and styles, and the narrow face subset to the characters the texts use. The
page's Content-Security-Policy lets only these run and load nothing from anywhere."""

import argparse
import base64
import hashlib
import html
import os
import re
import subprocess
import sys
import tempfile


def page_texts(command):
    """Every text the page can show, as the program's own table prints them (UTF-8)."""
    return subprocess.run(command, check=True, capture_output=True).stdout.decode("utf-8")


def characters_of(texts):
    """Printable ASCII (numbers, messages, what a user types most) and every other character of
    the texts."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(c for c in texts if ord(c) > 0x7E)
    return "".join(sorted(chars))


def subset_face(subsetter, face, chars):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "face.woff")
        text = os.path.join(tmp, "chars.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write(chars)
        subprocess.run([subsetter, face, "--text-file=" + text, "--flavor=woff",
                        "--layout-features=kern", "--no-hinting", "--desubroutinize",
                        "--name-IDs=0,1,2,3,4,5,6", "--output-file=" + out],
                       check=True, env=dict(os.environ, SOURCE_DATE_EPOCH=os.environ.get("SOURCE_DATE_EPOCH", "0")))
        with open(out, "rb") as f:
            return f.read()


def with_binary_given(program):
    """Emscripten's single-file loader would fetch its own data: URL; the page hands the program
    over instead, so that nothing is fetched at all. Its bytes stand in a data block of the page
    rather than in the script, where the browser would parse them as a string first, and a small
    script of their own starts compiling them while the browser reads the rest of the page. The
    same script has the browser open the page's storage, which blocks the page the first time,
    while the program compiles beside it rather than when the program reads its settings."""
    m = re.search(r'"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)"', program)
    if not m:
        sys.exit("make_page: the program has no WebAssembly inside (built without -sSINGLE_FILE=1?)")
    compile_early = ('var LumetoProgram = WebAssembly.compile((function () {\n'
                     '  var data = document.getElementById("program").textContent;\n'
                     '  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(data);\n'
                     '  var text = atob(data);\n'
                     '  var bytes = new Uint8Array(text.length);\n'
                     '  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n'
                     '  return bytes;\n'
                     '})());\n'
                     'try { void window.localStorage.length; } catch (e) { /* forbidden: the program says so */ }\n')
    given = ('instantiateWasm: function (imports, receive) {\n'
             '  LumetoProgram.then(function (m) { return WebAssembly.instantiate(m, imports); })\n'
             '    .then(function (instance) { receive(instance); });\n'
             '  return {};\n'
             '}')
    return m.group(1), compile_early, given, program[:m.start()] + '""' + program[m.end():]


def csp_hash(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--script", required=True)
    p.add_argument("--style", required=True)
    p.add_argument("--face", required=True)
    p.add_argument("--subsetter", required=True)
    # Last on the line: the command that prints the texts, with its own options.
    p.add_argument("--texts", nargs=argparse.REMAINDER, required=True)
    p.add_argument("--title", required=True)
    p.add_argument("--output", required=True)
    a = p.parse_args()

    with open(a.program, encoding="utf-8") as f:
        program = f.read()
    with open(a.script, encoding="utf-8") as f:
        script = f.read()
    with open(a.style, encoding="utf-8") as f:
        style = f.read()
    face = subset_face(a.subsetter, a.face, characters_of(page_texts(a.texts)))

    binary, compile_early, given, program = with_binary_given(program)
    style = ('@font-face { font-family: "Lumeto Narrow"; src: url(data:font/woff;base64,%s) format("woff"); }\n'
             % base64.b64encode(face).decode()) + style
    # The program's output goes to the console, where the tests read it; the main window's
    # start-up sequence runs once the program's entry routine has returned.
    script = (script + "\nvar Module = { print: function (t) { console.log(t); },"
              " printErr: function (t) { console.error(t); }, postRun: [LumetoPage.runPendingActivation],\n" +
              given + " };\n" + program)
    policy = "; ".join([
        "default-src 'none'",
        "script-src %s %s 'wasm-unsafe-eval'" % (csp_hash(compile_early), csp_hash(script)),
        "style-src %s" % csp_hash(style),
        "font-src data:",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="%s">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%s</title>
<style>%s</style>
</head>
<body>
<div id="desk"></div>
<button type="button" id="restart" hidden></button>
<script type="application/octet-stream" id="program">%s</script>
<script>%s</script>
<script>%s</script>
</body>
</html>
""" % (html.escape(policy), html.escape(a.title), style, binary, compile_early, script)
    tmp = a.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, a.output)


if __name__ == "__main__":
    main()
