#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Bytes a frame touches per triangle, as cachegrind counts them.

Runs `qf bench SCENE --turns N` under cachegrind for two numbers of turns
and divides the difference by the turns and the scene's triangles, so that
loading the scene and the first frame fall out:

  lines touched    data lines brought into the first-level cache (its read
                   and write misses), times 64 bytes
  from memory      those of them the last-level cache missed too

Usage: bytes_per_triangle.py [--qf PATH] [--turns A B] [--threads N] SCENE...
  e.g. python3 bench/globe_scene.py --flat 158 316 > globe100k.qfa
       python3 bench/bytes_per_triangle.py globe100k.qfa
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = 64
# The last-level cache cachegrind models: 32 MiB, 16 ways, as on the machine
# these figures were taken on. Its own guess trusts what the processor
# reports, which a virtual machine can make up (384 MiB here).
LAST_LEVEL = "--LL=33554432,16,64"


def run(qf, scene, turns, threads, out):
    cmd = ["valgrind", "--tool=cachegrind", "--cache-sim=yes", LAST_LEVEL, "--cachegrind-out-file=" + out,
           qf, "bench", scene, "--turns", str(turns)]
    if threads:
        cmd += ["--threads", str(threads)]
    result = subprocess.run(cmd, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("bytes_per_triangle: %s: %s" % (" ".join(cmd), result.stderr.strip()[-2000:]))
    triangles = int(re.search(r"triangles (\d+)", result.stdout).group(1))
    events = summary = None
    with open(out, encoding="utf-8") as f:
        for line in f:
            if line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith("summary:"):
                summary = [int(v) for v in line.split()[1:]]
    counts = dict(zip(events, summary))
    return triangles, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qf", default="build/default/tools/qf")
    parser.add_argument("--turns", nargs=2, type=int, default=[2, 6], metavar=("A", "B"))
    parser.add_argument("--threads", type=int, default=0)
    parser.add_argument("scenes", nargs="+")
    args = parser.parse_args()
    if args.turns[1] <= args.turns[0]:
        sys.exit("bytes_per_triangle: the second number of turns must be the larger")
    print("%-28s %10s %14s %14s %12s" % ("scene", "triangles", "lines touched", "from memory", "instructions"))
    with tempfile.TemporaryDirectory() as tmp:
        for scene in args.scenes:
            runs = []
            for turns in args.turns:
                runs.append(run(args.qf, scene, turns, args.threads, os.path.join(tmp, "cg.%d" % turns)))
            triangles = runs[0][0]
            per = (args.turns[1] - args.turns[0]) * triangles

            def delta(*names):
                return sum(runs[1][1][n] - runs[0][1][n] for n in names) / per

            touched = delta("D1mr", "D1mw") * LINE
            memory = delta("DLmr", "DLmw") * LINE
            print("%-28s %10d %12.0f B %12.0f B %12.0f" % (os.path.basename(scene), triangles, touched, memory,
                                                          delta("Ir")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
