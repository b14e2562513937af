#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds a Markdown document to the programs it describes.

The document's fenced blocks are taken in order, in one temporary folder
that is the current directory of every command:

  ```qfa NAME [turns=N] [picture=PATH]
      a scene file: written to NAME. After the whole document has run, every
      scene is given to `qf check`, which must be silent unless a console
      block of the document shows what it says about that scene, and to
      `qf render --scene NAME --surface NAME.pgm --turns N` (N defaults to
      1), which must succeed without a word. With picture=PATH (relative to
      the document's folder) the surface, through the colour map with the
      transparent index as a checkerboard, must have exactly the pixels of
      that PNG.

  ```console
      `$ COMMAND` lines, each followed by what it prints (standard output
      and standard error together). Each command runs in sh with qf first on
      PATH; what it prints must be exactly what the block shows.

Every picture the document shows must exist; palette.png beside the document
must hold exactly the pixels that `qf palette --png` draws.

--update rewrites the pictures named by picture= and palette.png instead of
comparing them. Exit status 0 when everything holds, 1 with the differences
on standard error.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

FENCE = re.compile(r"^```(.*)$")
IMAGE = re.compile(r"!\[[^\]]*\]\(([^)]+)\)")
CHECKER_LIGHT = (255, 255, 255)
CHECKER_DARK = (204, 204, 204)
CHECKER_SQUARE = 4


def blocks(text):
    """(info string, body, line) of every fenced block, in order."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        start = i + 1
        i = start
        while i < len(lines) and lines[i] != "```":
            i += 1
        yield opening.group(1).strip(), "\n".join(lines[start:i]) + "\n", start
        i += 1


def console_steps(body):
    """(command, expected output) pairs of a console block."""
    steps = []
    for line in body.splitlines(keepends=True):
        if line.startswith("$ "):
            steps.append([line[2:].rstrip("\n"), ""])
        elif steps:
            steps[-1][1] += line
        elif line.strip():
            raise ValueError("console block text before its first command: " + line)
    return steps


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError(path + ": not an 8-bit RGB PNG without interlacing")
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[x] = (row[x] + predictor) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + row for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def palette(qf):
    """The colour map from `qf palette`: index -> (r, g, b), None for transparent."""
    out = subprocess.run([qf, "palette"], check=True, capture_output=True, text=True).stdout
    colours = {}
    for line in out.splitlines():
        index, colour = line.split()
        colours[int(index)] = None if colour == "transparent" else bytes.fromhex(colour[1:])
    return colours


def surface_rows(pgm, colours):
    with open(pgm, "rb") as f:
        data = f.read()
    header = re.match(rb"P5\n(\d+) (\d+)\n255\n", data)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end():]
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            colour = colours[pixels[y * width + x]]
            if colour is None:
                light = (x // CHECKER_SQUARE + y // CHECKER_SQUARE) % 2 == 0
                colour = bytes(CHECKER_LIGHT if light else CHECKER_DARK)
            row += colour
        rows.append(bytes(row))
    return width, height, rows


def same_pixels(picture, width, height, rows):
    """None when the PNG at picture holds these pixels, else why not."""
    if not os.path.exists(picture):
        return "is missing (run with --update)"
    w, h, got = read_png(picture)
    if (w, h) != (width, height):
        return "is %d x %d, the render %d x %d" % (w, h, width, height)
    for y in range(height):
        if got[y] != rows[y]:
            x = next(i for i in range(len(rows[y])) if got[y][i] != rows[y][i]) // 3
            return "differs from the render first at pixel (%d, %d)" % (x, y)
    return None


def run(command, cwd, env):
    done = subprocess.run(command, shell=True, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qf", required=True, help="the qf binary")
    parser.add_argument("--doc", required=True, help="the Markdown document")
    parser.add_argument("--update", action="store_true", help="rewrite the pictures instead of comparing")
    args = parser.parse_args()
    qf = os.path.abspath(args.qf)
    doc = os.path.abspath(args.doc)
    docdir = os.path.dirname(doc)
    with open(doc, encoding="utf-8") as f:
        text = f.read()

    failures = []
    env = dict(os.environ)
    env["PATH"] = os.path.dirname(qf) + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    scenes = []  # (name, turns, picture, line)
    checked = set()  # scenes whose `qf check` output a console block shows

    with tempfile.TemporaryDirectory(prefix="qf_doc_") as work:
        for info, body, line in blocks(text):
            words = info.split()
            if words[:1] == ["qfa"]:
                if len(words) < 2:
                    failures.append("line %d: a qfa block without a file name" % line)
                    continue
                options = dict(w.split("=", 1) for w in words[2:])
                with open(os.path.join(work, words[1]), "w", encoding="utf-8", newline="") as f:
                    f.write(body)
                scenes.append((words[1], int(options.get("turns", "1")), options.get("picture"), line))
            elif words[:1] == ["console"]:
                for command, expected in console_steps(body):
                    parts = command.split()
                    if parts[:2] == ["qf", "check"]:
                        checked.update(p for p in parts[2:] if not p.startswith("-"))
                    _, got = run(command, work, env)
                    if got != expected:
                        failures.append("line %d: `%s` prints\n%s\nwhere the document shows\n%s" %
                                        (line, command, got, expected))

        colours = palette(qf)
        for name, turns, picture, line in scenes:
            if name not in checked:
                status, got = run("qf check " + name, work, env)
                if status != 0 or got:
                    failures.append("line %d: `qf check %s` is not clean (exit %d):\n%s" %
                                    (line, name, status, got))
            pgm = name + ".pgm"
            command = "qf render --scene %s --surface %s --turns %d" % (name, pgm, turns)
            status, got = run(command, work, env)
            if status != 0 or got:
                failures.append("line %d: `%s` fails (exit %d):\n%s" % (line, command, status, got))
                continue
            if picture is None:
                continue
            width, height, rows = surface_rows(os.path.join(work, pgm), colours)
            target = os.path.join(docdir, picture)
            if args.update:
                write_png(target, width, height, rows)
                continue
            why = same_pixels(target, width, height, rows)
            if why:
                failures.append("line %d: %s %s" % (line, picture, why))

        swatch = os.path.join(docdir, "palette.png")
        if args.update:
            subprocess.run([qf, "palette", "--png", swatch], check=True)
        else:
            fresh = os.path.join(work, "palette.png")
            subprocess.run([qf, "palette", "--png", fresh], check=True)
            why = same_pixels(swatch, *read_png(fresh))
            if why:
                failures.append("palette.png %s" % why)

    for image in IMAGE.findall(text):
        if not os.path.exists(os.path.join(docdir, image)):
            failures.append("the picture %s is missing" % image)

    for failure in failures:
        print(os.path.basename(doc) + ": " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
