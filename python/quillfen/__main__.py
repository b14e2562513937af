# SPDX-License-Identifier: MIT
"""python3 -m quillfen: a quick look at a scene, as `qf render` takes it.

    python3 -m quillfen [SCENE] -o PICTURE.png [options]

The picture has the bytes `qf render --png` writes with the same options;
without SCENE (and without --scene) it is the demo.
"""
import argparse
import os
import sys

import quillfen
from quillfen._quillfen import color_names

PROGRAM = "python3 -m quillfen"


def triple(text):
    try:
        values = [int(v) for v in text.split(",")]
    except ValueError:
        values = []
    if len(values) != 3:
        raise argparse.ArgumentTypeError(f'"{text}" is not three whole degrees A,B,C')
    return values


def size(text):
    width, _, height = text.lower().partition("x")
    try:
        return int(width), int(height)
    except ValueError:
        raise argparse.ArgumentTypeError(f'"{text}" is not WIDTHxHEIGHT') from None


def parser():
    p = argparse.ArgumentParser(prog=PROGRAM, description=__doc__.split("\n\n")[0])
    p.add_argument("scene", nargs="?", metavar="SCENE", help="a scene file: fitted to the view, over a plain background")
    p.add_argument("--scene", dest="scene_file", metavar="FILE", help="a scene file placed as the demo is")
    p.add_argument("-o", "--png", "--output", dest="output", required=True, metavar="FILE",
                   help="the PNG to write (\"-\" is not taken: give a file)")
    fit = p.add_mutually_exclusive_group()
    fit.add_argument("--fit", action="store_true", help="fit the scene to the view")
    fit.add_argument("--no-fit", action="store_true", help="keep the start-up placement")
    p.add_argument("--turn", help="the lattice that turns")
    p.add_argument("--spin", type=triple, metavar="AX,AY,AZ", help="degrees a turn (default 1,2,1)")
    p.add_argument("--size", type=size, metavar="WxH", help="the picture (default 481x361)")
    p.add_argument("--view", type=triple, metavar="YAW,PITCH,ROLL", help="start angles")
    p.add_argument("--zoom", type=float, help="how many times nearer the view looks")
    p.add_argument("--turns", type=int, help="turns before the picture (default 2)")
    p.add_argument("--redraw", action="store_true", help="the placed scene drawn twice before the turns")
    p.add_argument("--palette", metavar="NAME|FILE", help=f"a palette: {quillfen.palette_names()}, or a file")
    p.add_argument("--background", metavar="FILE", help="a JPEG or PNG under the scene")
    p.add_argument("--background-color", metavar="#RRGGBB|NAME",
                   help=f"the plain background's colour: #rrggbb or {color_names()}")
    p.add_argument("--transparent", action="store_true", help="the background left out (an RGBA PNG)")
    p.add_argument("--threads", type=int, help="threads that draw a frame, at most (default 0: as the scene pays for)")
    return p


def say(text):
    """text on standard error as qf render writes it: the bytes of a file's
    name that is no UTF-8 as they are."""
    sys.stderr.flush()
    sys.stderr.buffer.write(f"{PROGRAM}: {text}\n".encode("utf-8", "surrogateescape"))
    sys.stderr.buffer.flush()


def replaced_input(output, inputs):
    """The first (path, what) of inputs that output names, as a file or by its link."""
    for path, what in inputs:
        if not path:
            continue
        try:
            if os.path.samefile(path, output):
                return path, what
        except OSError:
            if os.path.realpath(path) == os.path.realpath(output):
                return path, what
    return None


def main(argv=None):
    p = parser()
    args = p.parse_args(argv)
    if args.output == "-":
        p.error('argument -o/--png/--output: "-" is not taken: give a file')
    if args.scene and args.scene_file:
        print(f"{PROGRAM}: give the scene either as SCENE or with --scene, not both", file=sys.stderr)
        return 2
    # As qf render: the picture may replace no file the run reads.
    palette = args.palette if args.palette and not args.palette.startswith("#") and \
        args.palette not in quillfen.palette_names().split(", ") else None
    clash = replaced_input(args.output, [(args.scene or args.scene_file, "the scene file"),
                                         (args.background, "the background"), (palette, "the palette")])
    if clash:
        print(f"{PROGRAM}: {args.output}: the PNG would replace {clash[1]}, an input of this run; "
              "nothing is written", file=sys.stderr)
        return 2
    options = {}
    for name in ("turn", "spin", "size", "view", "zoom", "turns", "palette", "background", "background_color",
                 "threads"):
        if getattr(args, name) is not None:
            options[name] = getattr(args, name)
    options.update(redraw=args.redraw, transparent=args.transparent)
    try:
        # As `qf render` places them: SCENE fitted, --scene FILE and the demo
        # as the demo is; --fit fits, --no-fit keeps the start-up placement
        # and --turn chooses what turns.
        if args.scene:
            scene = quillfen.open(args.scene)
            placement = "fitted"
        else:
            scene = quillfen.open(args.scene_file) if args.scene_file else quillfen.demo()
            placement = "demo"
            if "background" not in options and quillfen.demo_folder():
                options["background"] = quillfen.demo_folder() + "/OxbelKiosk.jpeg"
        if args.fit:
            placement = "fitted"
        elif args.no_fit and placement == "fitted":
            placement = "start-up"
        if args.turn and placement == "demo":
            placement = "start-up"
        options["placement"] = placement
        for warning in scene.warnings:
            say(warning)
        quillfen.save_png(scene.render(**options), args.output)
    except quillfen.Error as error:
        say(error)
        return 2
    except ModuleNotFoundError as error:
        # A picture is a numpy array: a Python without numpy cannot hold one.
        print(f"{PROGRAM}: {error.name} is needed for pictures (Debian: python3-{error.name})", file=sys.stderr)
        return 2
    except (ValueError, OSError) as error:
        say(error)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
