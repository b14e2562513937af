# SPDX-License-Identifier: MIT
"""What a program's --help says it takes: its subcommands, and each
command's options and positionals, read from the help text itself (not from
the JSON the manual pages are made of), so that a test of the pages and
completions holds them to what a user sees."""
import re
import subprocess

# An option's line starts two columns in (four in an option group); the
# lines that carry on its description start under the description column.
OPTION = re.compile(r'^ {2}(?: {2})?(-\S+)')
ENTRY = re.compile(r'^ {2}(\S+)')


class Help:
    def __init__(self, text):
        self.options = []      # each option's names, as "-o", "--output"
        self.positionals = []  # their names, as "SCENE"
        self.subcommands = []
        section = ''
        for line in text.splitlines():
            if line and not line.startswith(' '):
                section = line.rstrip(':')
                continue
            if section == 'Subcommands':
                match = ENTRY.match(line)
                if match:
                    self.subcommands.append(match.group(1))
            elif section == 'Positionals':
                match = ENTRY.match(line)
                if match:
                    self.positionals.append(match.group(1))
            elif section == 'Options' or section.startswith('[Option Group'):
                match = OPTION.match(line)
                if match:
                    # "--no-dither{false}": a flag's name with the value it sets.
                    self.options.append([re.sub(r'\{[^}]*\}$', '', name) for name in match.group(1).split(',')])

    def option_names(self):
        return [name for names in self.options for name in names]


def read_help(*command):
    """The help of the command, as the program prints it."""
    done = subprocess.run([*command, '--help'], capture_output=True, text=True, check=True)
    return Help(done.stdout)


def commands(qf):
    """qf's subcommands, in the order its help lists them."""
    return read_help(qf).subcommands
