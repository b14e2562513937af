#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds what an install holds to installed.txt: every file it names and
none besides, the programs executable and every other file not, all of it
owned by root in a package. Reads an installed tree (DESTDIR/usr) or the
listing of a .deb (`dpkg-deb -c`).

Usage: check_installed.py (--root DIR | --deb-listing FILE) --qf QF
        [--require-page]
QF is the installed qf, whose --help names the commands. Prints each fault
and exits 1 when there is one.
"""
import argparse
import fnmatch
import re
import stat
import sys
from pathlib import Path

from cli_help import commands

EXPECTED = Path(__file__).with_name('installed.txt')
PREFIX = 'usr/'
# dpkg-deb -c: "-rwxr-xr-x root/root 123 2027-01-02 05:40 ./usr/bin/qf"
DEB_LINE = re.compile(r'^(\S{10}) (\S+)/(\S+) +\d+ \S+ \S+ \./(.*)$')


def expected(qf):
    """Each path, with the condition it is there on ('', 'page' or
    'thumbnail')."""
    names = commands(qf)
    wanted = {}
    for line in EXPECTED.read_text().splitlines():
        if not line or line.startswith('#'):
            continue
        path, _, condition = line.partition(' if ')
        for name in names if '{command}' in path else [None]:
            wanted[path.replace('{command}', name) if name else path] = condition
    return wanted, 'thumbnail' in names


def from_tree(root):
    found = {}
    for path in sorted(root.rglob('*')):
        if path.is_dir() and not path.is_symlink():
            continue
        # Who owns a tree installed by hand is the installer's business.
        found[path.relative_to(root).as_posix()] = (stat.filemode(path.lstat().st_mode), 'root', 'root')
    return found


def from_listing(listing):
    """The files of the listing, and each folder that holds nothing."""
    found = {}
    folders = set()
    for line in listing.read_text().splitlines():
        match = DEB_LINE.match(line)
        if match is None:
            raise SystemExit(f'check_installed: {listing}: not a line of dpkg-deb -c: {line}')
        mode, owner, group, path = match.groups()
        if mode.startswith('d'):
            folders.add(path)
            continue
        path = path.split(' -> ', 1)[0]  # a link, with what it leads to
        found[path[len(PREFIX):] if path.startswith(PREFIX) else path] = (mode, owner, group)
    paths = [line.split(' ./', 1)[-1] for line in listing.read_text().splitlines()]
    for folder in folders:
        if not any(p != folder and p.startswith(folder) for p in paths):
            found[folder[len(PREFIX):] if folder.startswith(PREFIX) else folder] = ('drwxr-xr-x', 'root', 'root')
    return found


def check(found, wanted, has_thumbnail, require_page):
    faults = []
    # A name with a * stands for the one file it matches (a file named by
    # the build's configuration).
    for pattern in [path for path in wanted if '*' in path]:
        matches = [path for path in found if fnmatch.fnmatchcase(path, pattern)]
        condition = wanted.pop(pattern)
        if len(matches) > 1:
            faults.append(f'{pattern}: {len(matches)} files match it: ' + ', '.join(matches))
        wanted[matches[0] if matches else pattern] = condition
    page = [path for path, condition in wanted.items() if condition == 'page']
    page_missing = [path for path in page if path not in found]
    if page_missing and (require_page or len(page_missing) < len(page)):
        faults.append('the page is not installed whole: ' + ', '.join(page_missing) + ' missing')
    for path, condition in wanted.items():
        if condition == 'page':
            continue
        should = condition == '' or has_thumbnail
        if should and path not in found:
            faults.append(f'{path}: not installed')
        if not should and path in found:
            faults.append(f'{path}: installed, and qf has no thumbnail command')
    for path in sorted(set(found) - set(wanted)):
        empty = found[path][0].startswith('d')
        faults.append(f'{path}: ' + ('an empty folder' if empty else 'installed, and installed.txt does not name it'))
    for path, (mode, owner, group) in sorted(found.items()):
        if mode.startswith('d'):
            continue
        want = '-rwxr-xr-x' if path.startswith('bin/') else 'lrwxrwxrwx' if mode.startswith('l') else '-rw-r--r--'
        if mode != want:
            faults.append(f'{path}: mode {mode}, not {want}')
        if (owner, group) != ('root', 'root'):
            faults.append(f'{path}: owned by {owner}/{group}, not root/root')
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument('--root', type=Path, help='the install prefix, as DESTDIR/usr')
    source.add_argument('--deb-listing', type=Path)
    parser.add_argument('--qf', required=True)
    parser.add_argument('--require-page', action='store_true')
    args = parser.parse_args()
    found = from_tree(args.root) if args.root else from_listing(args.deb_listing)
    wanted, has_thumbnail = expected(args.qf)
    faults = check(found, wanted, has_thumbnail, args.require_page)
    for fault in faults:
        print(fault)
    print(f'check_installed: {len(found)} files, {len(faults)} faults')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
