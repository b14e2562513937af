#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the manual pages and the shell completions of the programs from
their command lines, as the programs themselves describe them
(`qf describe-cli`, `quillfen --describe-cli`): one page for each program
and one for each subcommand (qf-render(1), ...), and completions for bash,
zsh and fish. The build runs it each time it links a program, so that
what they say is what the parser takes.

    cli_files.py --out DIR --version V --data-folder REL (--qf QF | --viewer QUILLFEN)
                 [--see-also PAGE]...

writes the program's DIR/json/PROGRAM.json (what it said), DIR/man/*.1.gz,
DIR/bash/PROGRAM, DIR/zsh/_PROGRAM and DIR/fish/PROGRAM.fish, in place of
what an earlier run wrote for it.
"""
import argparse
import gzip
import json
import re
import subprocess
import sys
from pathlib import Path

# A footer paragraph that starts with a short label ("Exit status:", "Keys
# and mouse:") becomes a section of its own.
LABEL = re.compile(r'^([A-Z][a-z]+(?: [a-z]+){0,2}):(?: (.*))?$')
# A value that is one of a few words, as CLI11 names it: "TEXT:{y,z}".
CHOICES = re.compile(r'\{([^}]*)\}')


# ---------------------------------------------------------------- the model

class Option:
    def __init__(self, data, group):
        self.names = data['names']
        self.positional = data['positional']
        self.value = data['value']
        self.takes_value = data['takes_value']
        self.many = data['many']
        self.default = data['default']
        self.required = data['required']
        self.description = flat(data['description'])
        self.excludes = data['excludes']
        self.needs = data['needs']
        self.env = data['env']
        self.group = group

    def choices(self):
        match = CHOICES.search(self.value)
        return [c.strip() for c in match.group(1).split(',')] if match else []

    def completes_files(self):
        """A file name is what a TEXT value or a positional most often is."""
        return self.takes_value and not self.choices() and self.value.split(':')[0] in ('TEXT', '')


class Command:
    def __init__(self, data, program):
        self.name = data['name']
        self.command = data['command']          # "qf render"
        self.page = self.command.replace(' ', '-')  # "qf-render"
        self.program = program
        self.description = flat(data['description'])
        self.footer = data['footer']
        self.options = [Option(o, '') for o in data['options']]
        self.groups = [(g['name'], flat(g['description'])) for g in data['groups']]
        for group in data['groups']:
            self.options += [Option(o, group['name']) for o in group['options']]
        self.subcommands = [Command(s, program) for s in data['subcommands']]

    def named(self):
        return [o for o in self.options if o.names]

    def positionals(self):
        return [o for o in self.options if not o.names]

    def walk(self):
        yield self
        for sub in self.subcommands:
            yield from sub.walk()


def flat(text):
    """One paragraph, as help flows it again to the terminal's width."""
    return ' '.join(text.split())


def sentence(text):
    return text if text[-1:] in ('.', '!', '?') else text + '.'


def summary(text):
    """A page's NAME line: the first sentence, less a leading "Name: "."""
    text = first_sentence(text)
    return re.sub(r'^\w+: ', '', text)


def first_sentence(text):
    """Up to the first full stop before a new sentence, or the first
    semicolon, outside parentheses: "e.g." and "(a; b)" carry on."""
    depth = 0
    for at, char in enumerate(text):
        if char in '([':
            depth += 1
        elif char in ')]':
            depth = max(0, depth - 1)
        elif depth == 0 and (char == ';' or char == '.' and re.match(r'\s+[A-Z"`(]', text[at + 1:])):
            return text[:at]
    return text.rstrip('.')


# ---------------------------------------------------------------- man pages

def roff(text):
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\\&' + text if text[:1] in ('.', "'") else text


def bold(text):
    return '\\fB' + roff(text) + '\\fR'


def italic(text):
    return '\\fI' + roff(text) + '\\fR'


def footer_blocks(footer):
    """The footer as (label, roff lines) blocks, the first unlabelled: prose
    is flowed again, an indented line is a row of two columns, and a blank
    line after rows ends its label's block."""
    blocks = [('', [])]
    prose = []
    rows = False

    def end_prose():
        if prose:
            blocks[-1][1].extend(['.PP', roff(' '.join(prose))])
            prose.clear()

    for line in footer.splitlines():
        label = LABEL.match(line)
        if not line.strip():
            end_prose()
            if rows:
                blocks.append(('', []))
                rows = False
        elif line.startswith('  '):
            end_prose()
            key, _, what = line.strip().partition('  ')
            blocks[-1][1].extend(['.TP', '.B ' + roff(key.strip()), roff(what.strip())])
            rows = True
        elif label:
            end_prose()
            blocks.append((label.group(1), []))
            if label.group(2):
                prose.append(label.group(2)[0].upper() + label.group(2)[1:])
        else:
            prose.append(line.strip())
    end_prose()
    return [b for b in blocks if b[1]]


def option_heading(option):
    if not option.names:
        name = option.positional + (' ...' if option.many else '')
        return italic(name)
    heading = ', '.join(bold(n) for n in option.names)
    if option.takes_value:
        heading += ' ' + italic(option.value) + (' ...' if option.many else '')
    return heading


def option_text(option):
    text = option.description
    extra = []
    if option.default:
        extra.append(f'Default: {option.default}.')
    if option.required:
        extra.append('Required.')
    if option.excludes:
        extra.append('Not with ' + ', '.join(option.excludes) + '.')
    if option.needs:
        extra.append('Needs ' + ', '.join(option.needs) + '.')
    if option.env:
        extra.append(f'Also taken from ${option.env}.')
    if extra and text and text[-1] not in '.!?':
        text += '.'
    return ' '.join([text] + extra)


def synopsis(command):
    words = [bold(command.command)]
    if command.named():
        words.append('[' + italic('OPTIONS') + ']')
    if command.subcommands:
        words.append(italic('COMMAND') + ' [' + italic('ARGUMENTS') + ']')
    for option in command.positionals():
        name = italic(option.positional) + (' ...' if option.many else '')
        words.append(name if option.required else '[' + name + ']')
    return ' '.join(words)


def man_page(command, version, see_also, data_folder):
    lines = [f'.TH "{command.page.upper()}" "1" "" "QuillFen {version}" "User Commands"',
             '.SH NAME', f'{roff(command.page)} \\- {roff(summary(command.description))}',
             '.SH SYNOPSIS', synopsis(command), '.SH DESCRIPTION', roff(sentence(command.description))]
    sections = []
    for label, body in footer_blocks(command.footer):
        if label:
            sections.append((label, body))
        else:
            lines += body
    if command.subcommands:
        lines.append('.SH COMMANDS')
        for sub in command.subcommands:
            lines += ['.TP', f'{bold(sub.name)} (see {bold(sub.page)}(1))', roff(sub.description)]
    positionals = command.positionals()
    if positionals:
        lines.append('.SH ARGUMENTS')
        for option in positionals:
            lines += ['.TP', option_heading(option), roff(option_text(option))]
    lines.append('.SH OPTIONS')
    for option in command.named():
        if not option.group:
            lines += ['.TP', option_heading(option), roff(option_text(option))]
    for group, description in command.groups:
        lines += ['.SS ' + roff(group)]
        if description:
            lines += [roff(description) + '.']
        for option in command.named():
            if option.group == group:
                lines += ['.TP', option_heading(option), roff(option_text(option))]
    for label, body in sections:
        lines += ['.SH ' + roff(label.upper())] + body
    if command.page == command.program:
        lines += ['.SH ENVIRONMENT', '.TP', '.B QUILLFEN_DATA_DIR',
                  roff('A folder that holds the demo (and the page for qf export-web), tried first.'),
                  '.SH FILES', '.TP', italic(data_folder),
                  roff('The data folder, relative to the folder of the program: the demo scene '
                       'circumvent.qfa with its texel files and background, and the page qf export-web '
                       'copies. A build tree keeps the same layout.')]
    lines += ['.SH SEE ALSO', ', '.join(f'{bold(page)}(1)' for page in see_also if page != command.page)]
    return '\n'.join(lines) + '\n'


# ---------------------------------------------------------------- bash

def sh_words(words):
    return "'" + ' '.join(words).replace("'", "'\\''") + "'"


def bash_cases(command, indent):
    """What to offer inside one command: an option's value, or an option, or
    a file for its positionals."""
    pad = ' ' * indent
    out = []
    for option in command.named():
        if not option.takes_value:
            continue
        pattern = '|'.join(option.names)
        if option.choices():
            out.append(f'{pad}    {pattern}) COMPREPLY=($(compgen -W {sh_words(option.choices())} -- "$cur")); return ;;')
        elif option.completes_files():
            out.append(f'{pad}    {pattern}) COMPREPLY=($(compgen -f -- "$cur")); return ;;')
        else:
            out.append(f'{pad}    {pattern}) return ;;')
    if out:
        out = [pad + 'case $prev in'] + out + [pad + 'esac']
    words = [n for o in command.named() for n in o.names]
    if command.subcommands:
        other = f'COMPREPLY=($(compgen -W {sh_words([s.name for s in command.subcommands])} -- "$cur"))'
    elif command.positionals():
        other = 'COMPREPLY=($(compgen -f -- "$cur"))'
    else:
        other = ''
    out += [f'{pad}if [[ $cur == -* ]]; then',
            f'{pad}    COMPREPLY=($(compgen -W {sh_words(words)} -- "$cur"))']
    if other:
        out += [f'{pad}else', f'{pad}    {other}']
    out.append(f'{pad}fi')
    return out


def bash_completion(program):
    function = '_' + program.name.replace('-', '_')
    valued = [n for o in program.named() if o.takes_value for n in o.names]
    out = [f'# bash completion for {program.name}, made from its own command line when it was built.',
           f'{function}()', '{',
           '    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}']
    if program.subcommands:
        out += ['    local command="" i',
                '    for ((i = 1; i < COMP_CWORD; i++)); do',
                '        case ${COMP_WORDS[i]} in']
        if valued:
            out.append('            ' + '|'.join(valued) + ') ((i++)) ;;')
        out += ['            -*) ;;',
                '            *) command=${COMP_WORDS[i]}; break ;;',
                '        esac',
                '    done',
                '    case $command in',
                '        "")']
        out += bash_cases(program, 12)
        out.append('            ;;')
        for sub in program.subcommands:
            out.append(f'        {sub.name})')
            out += bash_cases(sub, 12)
            out.append('            ;;')
        out.append('    esac')
    else:
        out += bash_cases(program, 4)
    out += ['}', f'complete -F {function} -o filenames {program.name}']
    return '\n'.join(out) + '\n'


# ---------------------------------------------------------------- zsh

def zsh_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def zsh_explanation(text):
    return first_sentence(text).replace('\\', '\\\\').replace('[', '\\[').replace(']', '\\]')


def zsh_message(text):
    return text.replace('\\', '\\\\').replace(':', '\\:')


def zsh_action(option):
    if option.choices():
        return '(' + ' '.join(option.choices()) + ')'
    return '_files' if option.completes_files() else ' '


def zsh_argument(option):
    argument = f'[{zsh_explanation(option.description)}]'
    if option.takes_value:
        argument += f':{zsh_message(option.value)}:{zsh_action(option)}'
    excluded = option.names + option.excludes if len(option.names) > 1 or option.excludes else []
    prefix = zsh_quote('(' + ' '.join(excluded) + ')') if excluded else ''
    names = option.names[0] if len(option.names) == 1 else '{' + ','.join(option.names) + '}'
    return prefix + names + zsh_quote(argument)


def zsh_arguments(command, indent):
    pad = ' ' * indent
    arguments = [zsh_argument(o) for o in command.named()]
    for number, option in enumerate(command.positionals(), 1):
        place = '*' if option.many else str(number)
        arguments.append(zsh_quote(f'{place}:{zsh_message(option.positional)}:{zsh_action(option)}'))
    return [pad + '_arguments -s \\'] + [pad + '  ' + s + ' \\' for s in arguments[:-1]] + [pad + '  ' + arguments[-1]]


def zsh_completion(program):
    function = '_' + program.name.replace('-', '_')
    out = [f'#compdef {program.name}',
           f'# zsh completion for {program.name}, made from its own command line when it was built.', '']
    if not program.subcommands:
        out += [f'{function}() {{'] + zsh_arguments(program, 2) + ['}', '', f'{function} "$@"']
        return '\n'.join(out) + '\n'
    for sub in program.subcommands:
        out += [f'{function}_{sub.name.replace("-", "_")}() {{'] + zsh_arguments(sub, 2) + ['}', '']
    out += [f'{function}() {{',
            '  local curcontext=$curcontext state line',
            '  local -a commands=(']
    out += ['    ' + zsh_quote(f'{zsh_message(s.name)}:{zsh_message(first_sentence(s.description))}')
            for s in program.subcommands]
    out += ['  )', '  _arguments -C \\']
    out += ['    ' + zsh_argument(o) + ' \\' for o in program.named()]
    out += ["    '1:command:->command' \\", "    '*::argument:->argument'",
            '  case $state in',
            f"    command) _describe -t commands '{program.name} command' commands ;;",
            '    argument)',
            '      case $line[1] in']
    out += [f'        {s.name}) {function}_{s.name.replace("-", "_")} ;;' for s in program.subcommands]
    out += ['      esac ;;', '  esac', '}', '', f'{function} "$@"']
    return '\n'.join(out) + '\n'


# ---------------------------------------------------------------- fish

def fish_quote(text):
    return "'" + text.replace('\\', '\\\\').replace("'", "\\'") + "'"


def fish_option(program, condition, option):
    words = ['complete', '-c', program]
    if condition:
        words += ['-n', fish_quote(condition)]
    for name in option.names:
        words += ['-s', name[1:]] if not name.startswith('--') else ['-l', name[2:]]
    if option.takes_value:
        if option.choices():
            words += ['-x', '-a', fish_quote(' '.join(option.choices()))]
        elif option.completes_files():
            words += ['-r', '-F']
        else:
            words += ['-x']
    words += ['-d', fish_quote(first_sentence(option.description))]
    return ' '.join(words)


def fish_completion(program):
    name = program.name
    out = [f'# fish completion for {name}, made from its own command line when it was built.']
    if not program.subcommands:
        out += [fish_option(name, '', o) for o in program.named()]
        return '\n'.join(out) + '\n'
    out.append(f'complete -c {name} -f')
    out += [fish_option(name, '__fish_use_subcommand', o) for o in program.named()]
    for sub in program.subcommands:
        out.append(f'complete -c {name} -n __fish_use_subcommand -a {sub.name} '
                   f'-d {fish_quote(first_sentence(sub.description))}')
    for sub in program.subcommands:
        condition = f'__fish_seen_subcommand_from {sub.name}'
        out += [fish_option(name, condition, o) for o in sub.named()]
        if any(o.completes_files() for o in sub.positionals()):
            out.append(f'complete -c {name} -n {fish_quote(condition)} -F')
    return '\n'.join(out) + '\n'


# ---------------------------------------------------------------- output

def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def write_gzip(path, text):
    """gzip -9n: no name and no time in the header, so the bytes are the
    same on every build."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, 'wb') as raw, gzip.GzipFile(filename='', mode='wb', compresslevel=9, fileobj=raw,
                                                 mtime=0) as out:
        out.write(text.encode())


def remove_old(out, name):
    """What an earlier run wrote for the program, so that a command since
    removed leaves no page behind."""
    for old in [*out.glob(f'man/{name}.1.gz'), *out.glob(f'man/{name}-*.1.gz'), out / 'bash' / name,
                out / 'zsh' / f'_{name}', out / 'fish' / f'{name}.fish', out / 'json' / f'{name}.json']:
        old.unlink(missing_ok=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--out', required=True, type=Path)
    parser.add_argument('--version', required=True)
    parser.add_argument('--data-folder', required=True)
    program = parser.add_mutually_exclusive_group(required=True)
    program.add_argument('--qf')
    program.add_argument('--viewer')
    parser.add_argument('--see-also', action='append', default=[], help='another program\'s page')
    args = parser.parse_args()

    command = [args.qf, 'describe-cli'] if args.qf else [args.viewer, '--describe-cli']
    said = subprocess.run(command, capture_output=True, text=True, check=False)
    if said.returncode != 0:
        print(f'cli_files: {" ".join(command)}: exit status {said.returncode}: {said.stderr.strip()}',
              file=sys.stderr)
        return 1
    data = json.loads(said.stdout)
    top = Command(data, data['name'])
    remove_old(args.out, top.name)
    write(args.out / 'json' / f'{top.name}.json', said.stdout)
    for page in top.walk():
        # The program's page names every page; a command's, the programs'.
        if page is top:
            see_also = [c.page for c in top.subcommands] + args.see_also
        else:
            see_also = [top.page] + args.see_also
        write_gzip(args.out / 'man' / f'{page.page}.1.gz', man_page(page, args.version, see_also, args.data_folder))
    write(args.out / 'bash' / top.name, bash_completion(top))
    write(args.out / 'zsh' / f'_{top.name}', zsh_completion(top))
    write(args.out / 'fish' / f'{top.name}.fish', fish_completion(top))
    return 0


if __name__ == '__main__':
    sys.exit(main())
