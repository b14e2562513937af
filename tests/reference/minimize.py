#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Shrinks a scene on which `qf render` and the reference disagree: drops
lines (and then texel files) for as long as the two still disagree, and
writes the smallest scene found.

    minimize.py --qf PATH/TO/qf --scene DIR/scene.qfa [--turns N] --out OUTDIR

The scene's texel files are taken from its folder; OUTDIR receives the
shrunk scene.qfa and the texel files it still needs.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import qfref  # noqa: E402


def disagree(qf, folder, lines, turns):
    with open(os.path.join(folder, 'scene.qfa'), 'wb') as f:
        f.write(b''.join(lines))
    out = os.path.join(folder, 'qf.pgm')
    try:
        p = subprocess.run([qf, 'render', '--scene', 'scene.qfa', '--turns', str(turns),
                            '--surface', out, '--bounds'], cwd=folder, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return True
    ref = qfref.run('scene.qfa', [turns], cwd=folder)
    if p.returncode != 0 or ref is None:
        return (p.returncode != 0) != (ref is None)
    with open(out, 'rb') as f:
        mine = f.read()
    lines_qf = p.stdout.split(b'\n')
    if lines_qf and lines_qf[-1] == b'':
        lines_qf.pop()
    res = ref[0][turns]
    return mine != res.pgm() or lines_qf != res.bounds


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--qf', required=True)
    ap.add_argument('--scene', required=True)
    ap.add_argument('--turns', type=int, default=1)
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    qf = os.path.abspath(args.qf)
    src_dir = os.path.dirname(os.path.abspath(args.scene))
    with open(args.scene, 'rb') as f:
        lines = f.read().splitlines(keepends=True)
    # Split on line feeds only: carriage returns stay inside their lines.
    lines = [l for l in b''.join(lines).split(b'\n')]
    lines = [l + b'\n' for l in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    work = tempfile.mkdtemp(prefix='qf_minimize_')
    for name in os.listdir(src_dir):
        if name.endswith('.raw'):
            shutil.copy(os.path.join(src_dir, name), work)
    if not disagree(qf, work, lines, args.turns):
        print('minimize.py: the two agree on this scene', file=sys.stderr)
        return 1
    chunk = max(1, len(lines) // 2)
    while chunk >= 1:
        i = 0
        changed = False
        while i < len(lines):
            trial = lines[:i] + lines[i + chunk:]
            if trial and disagree(qf, work, trial, args.turns):
                lines = trial
                changed = True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    for name in sorted(os.listdir(work)):
        if name.endswith('.raw'):
            held = os.path.join(work, name)
            aside = held + '.aside'
            os.rename(held, aside)
            if not disagree(qf, work, lines, args.turns):
                os.rename(aside, held)
            else:
                os.remove(aside)
    disagree(qf, work, lines, args.turns)
    os.makedirs(args.out, exist_ok=True)
    for name in os.listdir(work):
        if name == 'scene.qfa' or name.endswith('.raw'):
            shutil.copy(os.path.join(work, name), args.out)
    shutil.rmtree(work, ignore_errors=True)
    sys.stdout.buffer.write(b''.join(lines))
    return 0


if __name__ == '__main__':
    sys.exit(main())
