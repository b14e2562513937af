#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the licence to every source: each file git tracks as code, build
script or page carries an SPDX identifier naming MIT in its first lines, and
LICENSE at the root is the MIT licence of the QuillFen authors.

Usage: check_licence.py PROJECT_ROOT. Prints each file that lacks it and
exits 1 when there is one.
"""
import subprocess
import sys
from pathlib import Path

SOURCES = (".cpp", ".h", ".py", ".sh", ".js", ".mjs", ".cmake", ".html")
TAG = "SPDX-License-Identifier: MIT"


def is_source(path: str) -> bool:
    name = Path(path).name
    if path.startswith("tests/reference/cases/") or "node_modules" in path:
        return False
    return (path.endswith(SOURCES) or name == "CMakeLists.txt" or path.startswith("scripts/")
            or path == ".ci/run")


def main() -> int:
    root = Path(sys.argv[1])
    listed = subprocess.run(["git", "-C", str(root), "ls-files"], capture_output=True, text=True)
    if listed.returncode != 0:
        print("check_licence: not a git checkout; nothing to hold")
        return 0
    faults = []
    for path in listed.stdout.split("\n"):
        if not path or not is_source(path) or not (root / path).is_file():
            continue
        head = (root / path).read_text(errors="replace").split("\n")[:3]
        if not any(TAG in line for line in head):
            faults.append(f"{path}:1: no \"{TAG}\" in its first lines")
    licence = (root / "LICENSE").read_text(errors="replace") if (root / "LICENSE").is_file() else ""
    if not licence.startswith("MIT License") or "the QuillFen authors" not in licence:
        faults.append("LICENSE:1: not the MIT licence of the QuillFen authors")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
