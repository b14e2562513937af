#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves a folder that qf export-web wrote with a plain
`python3 -m http.server` on 127.0.0.1, as anyone would, and fetches every
file back: each comes back whole, the module as application/wasm (which the
browser needs to compile it as it streams), the scripts as JavaScript, and
index.html names the scene it opens.

Usage: check_served.py FOLDER SCENE_NAME
Prints each fault and exits 1 when there is one.
"""
import re
import subprocess
import sys
import urllib.request
from pathlib import Path

TYPES = {'.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html'}
# The server's first line: "Serving HTTP on 127.0.0.1 port 40123 (...) ...".
LISTENING = re.compile(r'port (\d+)')
TIMEOUT_S = 10


def main():
    folder, scene = Path(sys.argv[1]), sys.argv[2]
    server = subprocess.Popen([sys.executable, '-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory',
                               str(folder), '0'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    faults = []
    try:
        match = LISTENING.search(server.stdout.readline())
        if match is None:
            print('check_served: python3 -m http.server did not say where it listens')
            return 1
        base = f'http://127.0.0.1:{match.group(1)}/'
        files = sorted(p for p in folder.rglob('*') if p.is_file())
        for path in files:
            name = path.relative_to(folder).as_posix()
            with urllib.request.urlopen(base + name, timeout=TIMEOUT_S) as answer:
                body = answer.read()
                kind = answer.headers.get_content_type()
            if body != path.read_bytes():
                faults.append(f'{name}: served other bytes than the file holds')
            want = TYPES.get(path.suffix)
            if want is not None and kind != want:
                faults.append(f'{name}: served as {kind}, not {want}')
        with urllib.request.urlopen(base, timeout=TIMEOUT_S) as answer:
            index = answer.read().decode()
        if f'data-scene="{scene}"' not in index:
            faults.append(f'index.html: does not open {scene}')
        print(f'check_served: {len(files)} files served back whole from {base}')
    finally:
        server.terminate()
        server.wait(timeout=TIMEOUT_S)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
