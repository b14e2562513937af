#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the desktop files: the desktop entry passes desktop-file-validate
and the metainfo `appstreamcli validate --no-net`; the MIME package, read by
update-mime-database, maps *.qfa to the scene type; the entry and the
thumbnailer open the same types, the scene's and model types of the shared
MIME database whose extensions the model library reads; the metainfo names
the entry and the screenshot's size; the icon is a picture in the default
palette.

Usage: check_desktop.py --built BUILD/data --source data --qf QF
        --screenshot docs/viewer.png
Prints each fault and exits 1 when there is one, 77 when a validator is
missing (1 under CI, which installs them).
"""
import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

MIME_NS = '{http://www.freedesktop.org/standards/shared-mime-info}'
SCENE_TYPE = 'text/x-quillfen-scene'
SYSTEM_MIME = Path('/usr/share/mime/packages/freedesktop.org.xml')
VALIDATORS = ('desktop-file-validate', 'appstreamcli', 'update-mime-database')


def palette():
    """The window's colours: the 6 x 6 x 6 cube and the grey ramp."""
    colours = {(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)}
    colours |= {((i - 215) * 255 // 40,) * 3 for i in range(216, 255)}
    return {'#%02X%02X%02X' % c for c in colours}


def entry(path, group):
    parser = configparser.RawConfigParser(delimiters=('=',), comment_prefixes=('#',), interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return dict(parser[group])


def types(value):
    return [t for t in value.split(';') if t]


def run(*command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, check=False, env=env)
    return done.returncode, (done.stdout + done.stderr).strip()


def check(args):
    faults = []
    built, source = Path(args.built), Path(args.source)
    desktops = sorted(built.glob('*.desktop'))
    if len(desktops) != 1:
        return [f'{built}: {len(desktops)} desktop entries, not one']
    desktop = desktops[0]
    app_id = desktop.name[:-len('.desktop')]
    metainfo = built / f'{app_id}.metainfo.xml'

    status, said = run('desktop-file-validate', str(desktop))
    if status != 0 or said:
        faults.append(f'{desktop.name}: desktop-file-validate: {said}')
    status, said = run('appstreamcli', 'validate', '--no-net', str(metainfo))
    if status != 0:
        faults.append(f'{metainfo.name}: appstreamcli validate: {said}')

    # The MIME package as the desktop's database reads it, in a data folder
    # of its own.
    with tempfile.TemporaryDirectory() as data:
        mime = Path(data) / 'mime'
        (mime / 'packages').mkdir(parents=True)
        shutil.copy(source / 'quillfen-mime.xml', mime / 'packages' / 'quillfen.xml')
        status, said = run('update-mime-database', str(mime), env={**os.environ, 'XDG_DATA_DIRS': data})
        globs = (mime / 'globs2').read_text() if (mime / 'globs2').is_file() else ''
        if status != 0 or said or f':{SCENE_TYPE}:*.qfa' not in globs:
            faults.append(f'quillfen-mime.xml: update-mime-database does not map *.qfa to {SCENE_TYPE}: {said}')

    viewer = entry(desktop, 'Desktop Entry')
    thumbnailer = entry(built / 'quillfen.thumbnailer', 'Thumbnailer Entry')
    if viewer.get('Exec') != 'quillfen %f':
        faults.append(f'{desktop.name}: Exec={viewer.get("Exec")}, not "quillfen %f"')
    if thumbnailer.get('Exec') != 'qf thumbnail %i -o %o --size %s':
        faults.append(f'quillfen.thumbnailer: Exec={thumbnailer.get("Exec")}')
    opened = types(viewer.get('MimeType', ''))
    if types(thumbnailer.get('MimeType', '')) != opened:
        faults.append('quillfen.thumbnailer: its MimeType is not the desktop entry\'s')
    if SCENE_TYPE not in opened:
        faults.append(f'{desktop.name}: does not open {SCENE_TYPE}')

    read = subprocess.run([args.qf, 'import', '--list-formats'], capture_output=True, text=True, check=True)
    extensions = {line.strip().lower()[1:] for line in read.stdout.splitlines() if line.strip()}
    known = {}
    for mime_type in ET.parse(SYSTEM_MIME).getroot():
        known[mime_type.get('type')] = [g.get('pattern').lower()[1:] for g in mime_type.iter(MIME_NS + 'glob')
                                        if g.get('pattern', '').startswith('*.')]
    for mime_type in opened:
        if mime_type == SCENE_TYPE:
            continue
        if mime_type not in known:
            faults.append(f'{desktop.name}: {mime_type} is not in the shared MIME database')
        elif not extensions.intersection(known[mime_type]):
            faults.append(f'{desktop.name}: {mime_type} ({", ".join(known[mime_type])}) is no format the model '
                          'library reads')

    component = ET.parse(metainfo).getroot()
    if component.findtext('id') != app_id or component.findtext('launchable') != desktop.name:
        faults.append(f'{metainfo.name}: its id and launchable are not {app_id} and {desktop.name}')
    width, height = struct.unpack('>II', Path(args.screenshot).read_bytes()[16:24])
    image = component.find('screenshots/screenshot/image')
    if image is None or (image.get('width'), image.get('height')) != (str(width), str(height)):
        faults.append(f'{metainfo.name}: the screenshot is not said to be {width} x {height}')

    icon = source / f'{viewer.get("Icon")}.svg'
    if not icon.is_file():
        faults.append(f'{desktop.name}: Icon={viewer.get("Icon")}, and data/ has no such SVG')
    else:
        colours = palette()
        for element in ET.parse(icon).getroot().iter():
            for attribute in ('fill', 'stroke'):
                value = element.get(attribute, 'none').upper()
                if value != 'NONE' and value not in colours:
                    faults.append(f'{icon.name}: {attribute}="{value}" is no colour of the palette')
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--built', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--qf', required=True)
    parser.add_argument('--screenshot', required=True)
    args = parser.parse_args()
    missing = [tool for tool in VALIDATORS if shutil.which(tool) is None]
    if missing:
        print(f'check_desktop: {", ".join(missing)} not installed (scripts/bootstrap installs them)')
        return 1 if os.environ.get('CI') == 'true' else 77
    faults = check(args)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
