#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds libquillfen.so to its public API: every symbol it defines for
others is of namespace quillfen (or the type information of its classes),
and its SONAME is versioned.

Usage: check_exports.py LIBRARY. Prints each stray symbol and exits 1 when
there is one.
"""
import re
import subprocess
import sys

PUBLIC = re.compile(r"^(typeinfo for |typeinfo name for |vtable for )?quillfen::")


def main():
    library = sys.argv[1]
    names = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", library], check=True,
                           capture_output=True, text=True).stdout.split("\n")
    mangled = [line.split()[0] for line in names if line.strip()]
    demangled = subprocess.run(["c++filt"], input="\n".join(mangled), check=True, capture_output=True,
                               text=True).stdout.split("\n")
    stray = [name for name in demangled if name and not PUBLIC.match(name)]
    soname = re.search(r"SONAME\s+(\S+)", subprocess.run(["objdump", "-p", library], check=True,
                                                          capture_output=True, text=True).stdout)
    faults = [f"exported: {name}" for name in stray]
    if soname is None or not re.fullmatch(r"libquillfen\.so\.\d+", soname.group(1)):
        faults.append(f"SONAME: {soname.group(1) if soname else 'none'}, not libquillfen.so.MAJOR")
    for fault in faults:
        print(fault)
    print(f"check_exports: {len(mangled)} symbols, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
