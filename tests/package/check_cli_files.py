#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the manual pages and the shell completions to the programs'
parsers, as their --help shows them: every program and every qf subcommand
has a page that names each of its options and positionals and that groff
reads without a warning; the bash completion offers exactly the
subcommands, and for each command exactly its options; the fish completion
(when fish is here) offers the same; every completion file names every
option and parses in its shell (under CI, where every shell must be
here).

Usage: check_cli_files.py --cli BUILD/data/cli --qf QF [--viewer QUILLFEN]
Prints each fault and exits 1 when there is one.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from cli_help import read_help

# Roff as the generator writes it, back to the words a reader sees.
ROFF = [(re.compile(r'\\f[BIRP]'), ''), (re.compile(r'\\&'), ''), (re.compile(r'\\-'), '-'),
        (re.compile(r'\\e'), '\\\\')]


def mentions(text, name):
    """The name as a word of its own: --fit is not found in --fit-all."""
    return re.search(r'(?<![\w-])' + re.escape(name) + r'(?![\w-])', text) is not None


def page_text(path):
    text = gzip.decompress(path.read_bytes()).decode()
    for pattern, plain in ROFF:
        text = pattern.sub(plain, text)
    return text


def groff_warnings(path):
    groff = shutil.which('groff')
    if groff is None:
        return ''
    done = subprocess.run([groff, '-man', '-Tutf8', '-ww', '-z'], input=gzip.decompress(path.read_bytes()),
                          capture_output=True, check=False)
    return done.stderr.decode().strip()


def bash_offers(script, words):
    """What the bash completion offers for the last of the words."""
    program = (
        'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); '
        '_${COMP_WORDS[0]//-/_}; printf "%s\\n" "${COMPREPLY[@]}"')
    done = subprocess.run(['bash', '-c', program, 'bash', str(script.resolve()), *words], capture_output=True, text=True,
                          check=False, cwd='/')
    return set(done.stdout.split())


def fish_offers(script, line):
    done = subprocess.run(['fish', '--no-config', '-c', f'source {script.resolve()}; complete -C "{line}"'],
                          capture_output=True, text=True, check=False)
    return {entry.split('\t')[0] for entry in done.stdout.splitlines() if entry}


def check(args):
    faults = []
    cli = Path(args.cli)
    have_fish = shutil.which('fish') is not None
    have_zsh = shutil.which('zsh') is not None
    programs = [(args.qf, Path(args.qf).name)]
    if args.viewer:
        programs.append((args.viewer, Path(args.viewer).name))

    for path, name in programs:
        top = read_help(path)
        commands = [([], name, top)] + [([sub], f'{name}-{sub}', read_help(path, sub)) for sub in top.subcommands]
        bash = cli / 'bash' / name
        zsh = cli / 'zsh' / f'_{name}'
        fish = cli / 'fish' / f'{name}.fish'
        texts = {shell: file.read_text() if file.is_file() else '' for shell, file in
                 (('bash', bash), ('zsh', zsh), ('fish', fish))}
        for shell, text in texts.items():
            if not text:
                faults.append(f'{name}: no {shell} completion')
        for sub in top.subcommands:
            for shell, text in texts.items():
                if text and not mentions(text, sub):
                    faults.append(f'{name} {sub}: not in the {shell} completion')

        for words, page_name, help_ in commands:
            where = ' '.join([name, *words])
            page = cli / 'man' / f'{page_name}.1.gz'
            if not page.is_file():
                faults.append(f'{where}: no manual page {page.name}')
                continue
            text = page_text(page)
            for option in help_.option_names() + help_.positionals:
                if not mentions(text, option):
                    faults.append(f'{page.name}: does not mention {option}')
            warnings = groff_warnings(page)
            if warnings:
                faults.append(f'{page.name}: groff: {warnings}')
            for option in help_.option_names():
                for shell in ('bash', 'zsh'):
                    if texts[shell] and not mentions(texts[shell], option):
                        faults.append(f'{where} {option}: not in the {shell} completion')
                fish_name = f'-l {option[2:]}' if option.startswith('--') else f'-s {option[1:]}'
                if texts['fish'] and fish_name not in texts['fish']:
                    faults.append(f'{where} {option}: not in the fish completion')

            # What the completions offer: the subcommands after the program,
            # the command's options after a dash.
            expected = set(help_.option_names())
            got = bash_offers(bash, [name, *words, '-'])
            if got != expected:
                faults.append(f'{where} -<TAB>: bash offers {sorted(got)}, the parser takes {sorted(expected)}')
            if have_fish:
                got = fish_offers(fish, ' '.join([name, *words, '-']))
                if got != expected:
                    faults.append(f'{where} -<TAB>: fish offers {sorted(got)}, the parser takes {sorted(expected)}')
        if top.subcommands:
            got = bash_offers(bash, [name, ''])
            if got != set(top.subcommands):
                faults.append(f'{name} <TAB>: bash offers {sorted(got)}, the commands are {top.subcommands}')
            if have_fish:
                got = fish_offers(fish, f'{name} ')
                if got != set(top.subcommands):
                    faults.append(f'{name} <TAB>: fish offers {sorted(got)}, the commands are {top.subcommands}')

        for shell, file, command in (('bash', bash, ['bash', '-n']), ('zsh', zsh, ['zsh', '-n']),
                                     ('fish', fish, ['fish', '--no-execute'])):
            if shutil.which(command[0]) is None or not file.is_file():
                continue
            done = subprocess.run([*command, str(file)], capture_output=True, text=True, check=False)
            if done.returncode != 0:
                faults.append(f'{file.name}: {shell} cannot parse it: {done.stderr.strip()}')

    if not have_fish or not have_zsh:
        note = 'zsh or fish is not installed (scripts/bootstrap installs them)'
        if os.environ.get('CI') == 'true':
            faults.append(note)
        else:
            print(f'check_cli_files: {note}; their completions were read but not run')
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--cli', required=True)
    parser.add_argument('--qf', required=True)
    parser.add_argument('--viewer')
    faults = check(parser.parse_args())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
