#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a scene of one turning globe for `qf bench`: ROWS x COLUMNS quads,
two triangles each, in bands of flat and wire polygons, 300 units in front of
the viewer.

Usage: globe_scene.py [--flat] ROWS COLUMNS > globe.qfa
  16 32 gives 1 024 triangles, 50 100 gives 10 000, 158 316 gives 99 856,
  500 1000 gives 1 000 000. --flat makes every band flat, as the renderers
  it is measured against draw it.
"""
import math
import sys


def main() -> int:
    args = sys.argv[1:]
    flat = "--flat" in args
    args = [a for a in args if a != "--flat"]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    rows, columns = int(args[0]), int(args[1])
    radius = 60
    out = ["Lattice: Tazu", "Mesh: Globe"]
    number = {}
    for i in range(rows + 1):
        for j in range(columns + 1):
            lat = math.pi * i / rows - math.pi / 2
            lon = 2 * math.pi * j / columns
            number[(i, j)] = len(number) + 1
            out.append("Vertex: %d %d %d %d" % (number[(i, j)], round(radius * math.cos(lat) * math.cos(lon)),
                                                round(radius * math.sin(lat)),
                                                round(radius * math.cos(lat) * math.sin(lon))))
    out += ["Texture: 1", "Mode: kPolygon", "Color: 57", "End: Texture",
            "Texture: 2", "Mode: kWireframe", "Color: 90", "End: Texture"]
    t = 0
    for i in range(rows):
        for j in range(columns):
            a, b, c, d = number[(i, j)], number[(i, j + 1)], number[(i + 1, j + 1)], number[(i + 1, j)]
            texture = 1 if flat or (i // 4) % 2 == 0 else 2
            out.append("Triangle: %d %d %d %d %d" % (t + 1, a, b, c, texture))
            out.append("Triangle: %d %d %d %d %d" % (t + 2, a, c, d, texture))
            t += 2
    out += ["End: Mesh", "Origin: 0 0 300", "End: Lattice"]
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
