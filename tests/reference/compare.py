#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Differential test: renders generated scenes with `qf render` and with the
reference renderer (qfref.py) and compares the PGM bytes and the bounds lines
exactly.

    compare.py --qf PATH/TO/qf [--count K] [--seed N] [--turns 1,2,37]
               [--keep DIR] [--jobs J] [--cases] [--demo] [--quiet]

For every seed the scene is generated into a temporary folder, both
renderers run there at each turn count, and the outputs are compared. On a
mismatch the scene is kept under --keep (default: a folder named in the
output) with both images (qf_T.pgm, ref_T.pgm, and a PNG of the differing
pixels) and diff.txt, and the exit status is 1. --cases also runs every
fixture scene in cases/, --demo the demo scene. The last line is
`N passed, M failed`.
"""

import argparse
import multiprocessing
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_scenes  # noqa: E402
import qfref  # noqa: E402

W, H = 480, 360
TIMEOUT = 30


SIZE = []  # qf render's --size option, when another size is compared


def use_size(size):
    """Compares pictures of size ("WIDTHxHEIGHT"), with surfaces a pixel
    narrower and shorter."""
    global W, H
    w, h = (int(n) for n in size.lower().split('x'))
    qfref.use_picture(w, h)
    W, H = w - 1, h - 1
    SIZE[:] = ['--size', size]


def run_qf(qf, cwd, scene, turns):
    out = os.path.join(cwd, 'qf_%d.pgm' % turns)
    if os.path.exists(out):
        os.remove(out)
    try:
        p = subprocess.run([qf, 'render', '--scene', scene, '--turns', str(turns),
                            '--surface', out, '--bounds'] + SIZE,
                           cwd=cwd, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, None, 'timed out after %d s' % TIMEOUT
    if p.returncode != 0:
        return None, None, 'exit status %d: %s' % (p.returncode, p.stderr.decode('latin-1').strip())
    try:
        with open(out, 'rb') as f:
            image = f.read()
    except OSError:
        return None, None, 'wrote no surface'
    lines = p.stdout.split(b'\n')        # names may hold carriage returns
    if lines and lines[-1] == b'':
        lines.pop()
    return image, lines, None


def png(path, rgb_rows):
    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b''.join(b'\0' + row for row in rgb_rows)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def describe(mine, theirs, lines_qf, lines_ref, turns):
    """A readable account of how two frames differ."""
    out = ['turns %d' % turns]
    if lines_qf != lines_ref:
        out.append('bounds differ:')
        for a, b in zip(lines_qf + [b''] * len(lines_ref), lines_ref + [b''] * len(lines_qf)):
            if a != b:
                out.append('  qf:  %r' % a)
                out.append('  ref: %r' % b)
    if mine != theirs:
        if len(mine) != len(theirs) or mine[:15] != theirs[:15]:
            out.append('PGM headers or sizes differ: qf %d bytes %r, ref %d bytes %r'
                       % (len(mine), mine[:15], len(theirs), theirs[:15]))
        else:
            a, b = mine[15:], theirs[15:]
            diff = [i for i in range(min(len(a), len(b))) if a[i] != b[i]]
            xs = [i % W for i in diff]
            ys = [i // W for i in diff]
            out.append('%d pixels differ, columns %d..%d, rows %d..%d'
                       % (len(diff), min(xs), max(xs), min(ys), max(ys)))
            for i in diff[:40]:
                out.append('  (%d, %d): qf %d, ref %d' % (i % W, i // W, a[i], b[i]))
            if len(diff) > 40:
                out.append('  ...')
    return '\n'.join(out)


def diff_png(path, mine, theirs):
    a, b = mine[15:], theirs[15:]
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            i = y * W + x
            if a[i] != b[i]:
                row += b'\xff\x30\x30'
            elif a[i] != 255:
                row += b'\x50\x50\x50'
            else:
                row += b'\x10\x10\x20'
        rows.append(bytes(row))
    png(path, rows)


def check(job):
    """Runs one scene folder at every turn count; returns (label, None) on
    agreement or (label, report) on a disagreement."""
    label, folder, scene, qf, turn_counts = job
    out = qfref.run(scene, turn_counts, cwd=folder)
    reports = []
    for t in turn_counts:
        mine, lines, error = run_qf(qf, folder, scene, t)
        if out is None:
            if error is None or 'exit status 2' not in error:
                reports.append('turns %d: the reference cannot read the scene, qf: %s' % (t, error or 'rendered'))
            continue
        if error is not None:
            reports.append('turns %d: qf %s' % (t, error))
            continue
        ref = out[0][t]
        theirs = ref.pgm()
        if mine != theirs or lines != ref.bounds:
            with open(os.path.join(folder, 'ref_%d.pgm' % t), 'wb') as f:
                f.write(theirs)
            if mine != theirs and len(mine) == len(theirs):
                diff_png(os.path.join(folder, 'diff_%d.png' % t), mine, theirs)
            reports.append(describe(mine, theirs, lines, ref.bounds, t))
    if reports:
        report = '\n\n'.join(reports)
        with open(os.path.join(folder, 'diff.txt'), 'w') as f:
            f.write(report + '\n')
        return label, report
    return label, None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--qf', required=True, help='the qf binary')
    ap.add_argument('--count', type=int, default=60, help='generated scenes (default 60)')
    ap.add_argument('--seed', type=int, default=1, help='first seed (default 1)')
    ap.add_argument('--turns', default='1,2,37', help='turn counts to compare (default 1,2,37)')
    ap.add_argument('--keep', help='folder for failing scenes (default: a new temporary folder)')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 1, help='scenes checked at once')
    ap.add_argument('--cases', action='store_true', help='also run the fixture scenes in cases/')
    ap.add_argument('--demo', action='store_true', help='also run the demo scene assets/circumvent.qfa')
    ap.add_argument('--quiet', action='store_true', help='print only failures and the closing line')
    ap.add_argument('--size', help='compare pictures of WIDTHxHEIGHT (default 481x361)')
    args = ap.parse_args()
    if args.size:
        use_size(args.size)
    qf = os.path.abspath(args.qf)
    if not os.access(qf, os.X_OK):
        print('compare.py: %s: not an executable' % args.qf, file=sys.stderr)
        return 2
    turn_counts = sorted({int(t) for t in args.turns.split(',') if t.strip()})
    if not turn_counts or min(turn_counts) < 1:
        print('compare.py: --turns wants positive turn counts', file=sys.stderr)
        return 2

    work = tempfile.mkdtemp(prefix='qf_reference_')
    jobs = []
    for seed in range(args.seed, args.seed + args.count):
        folder = os.path.join(work, 'seed_%d' % seed)
        feats = gen_scenes.generate(seed, folder)
        jobs.append(('seed %d (%s)' % (seed, ' '.join(feats) or 'ordinary'), folder, 'scene.qfa', qf, turn_counts))
    if args.cases:
        cases = os.path.join(HERE, 'cases')
        for name in sorted(os.listdir(cases)) if os.path.isdir(cases) else []:
            src = os.path.join(cases, name)
            if os.path.isdir(src) and os.path.exists(os.path.join(src, 'scene.qfa')):
                folder = os.path.join(work, 'case_' + name)
                shutil.copytree(src, folder)
                jobs.append(('case %s' % name, folder, 'scene.qfa', qf, turn_counts))

    if args.demo:
        assets = os.path.join(HERE, '..', '..', 'assets')
        folder = os.path.join(work, 'demo')
        os.makedirs(folder)
        for name in os.listdir(assets):
            if name == 'circumvent.qfa' or name.endswith('.raw'):
                shutil.copy(os.path.join(assets, name), folder)
        jobs.append(('demo circumvent.qfa', folder, 'circumvent.qfa', qf, turn_counts))

    passed = failed = 0
    failures = []
    with multiprocessing.Pool(max(1, args.jobs), initializer=use_size if args.size else None,
                              initargs=(args.size,) if args.size else ()) as pool:
        for label, report in pool.imap(check, jobs):
            if report is None:
                passed += 1
                if not args.quiet:
                    print('ok   %s' % label)
            else:
                failed += 1
                failures.append(label)
                print('FAIL %s' % label)
                print('     ' + report.replace('\n', '\n     '))
    keep = None
    if failed:
        keep = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix='qf_reference_failures_')
        os.makedirs(keep, exist_ok=True)
        for label, folder, _, _, _ in jobs:
            if label in failures:
                dest = os.path.join(keep, os.path.basename(folder))
                shutil.rmtree(dest, ignore_errors=True)
                shutil.copytree(folder, dest)
        print('failing scenes, both images and diff.txt kept in %s' % keep)
    shutil.rmtree(work, ignore_errors=True)
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
