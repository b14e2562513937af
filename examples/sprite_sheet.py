#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A folder of models as one sprite sheet: each model a row of frames of
one turn about the vertical axis, drawn by QuillFen and put together by
Pillow, the background left transparent.

    sprite_sheet.py FOLDER SHEET.png [--frames N] [--size WxH]

Scene files (.qfa) are opened, every other file is imported as `qf import`
would; files neither reads are passed over with a word.
"""
import argparse
import sys
from pathlib import Path

from PIL import Image

import quillfen


def scenes(folder):
    for path in sorted(p for p in Path(folder).iterdir() if p.is_file()):
        try:
            yield path, quillfen.open(path) if path.suffix == ".qfa" else quillfen.import_model(path)
        except quillfen.Error as error:
            print(f"sprite_sheet: passed over: {error}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("sheet")
    parser.add_argument("--frames", type=int, default=8, help="frames a model, dividing 360 (default 8)")
    parser.add_argument("--size", default="96x96", help="each frame, WIDTHxHEIGHT (default 96x96)")
    args = parser.parse_args()
    width, height = (int(side) for side in args.size.lower().split("x"))
    if args.frames < 1 or 360 % args.frames:
        parser.error("--frames must divide 360")

    rows = []
    for path, scene in scenes(args.folder):
        # Each frame a still picture at its angle: no spin, so that every
        # lattice's rectangle has settled on it by the second turn.
        still = dict(size=(width, height), spin=(0, 0, 0), transparent=True)
        step = 360 // args.frames
        rows.append([Image.fromarray(scene.render(view=(n * step, 0, 0), **still), "RGBA")
                     for n in range(args.frames)])
        print(f"{path.name}: {len(scene.warnings)} warnings")
    if not rows:
        print(f"sprite_sheet: {args.folder}: no model to draw", file=sys.stderr)
        return 2
    sheet = Image.new("RGBA", (width * args.frames, height * len(rows)))
    for y, row in enumerate(rows):
        for x, frame in enumerate(row):
            sheet.paste(frame, (x * width, y * height))
    sheet.save(args.sheet)
    print(f"{args.sheet}: {len(rows)} models x {args.frames} frames")
    return 0


if __name__ == "__main__":
    sys.exit(main())
