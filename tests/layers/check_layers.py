#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the house's floors: every quoted include of a file under src/ or
tools/ names a folder on the file's own floor or below it, and the
libraries of the outside world are included only by their back end.

From the top: tools; app and the page (web/); the back ends (platform);
the view (the state and operations of a shown scene, and the composition of
its frames); render and model (the import pipeline); kit, loader and
geometry; scene and io (the rules for files in and out). Of the back ends
only the model reader and the simplifier may include the model. The page's
module stands on the view and below, with no back end.

Usage: check_layers.py PROJECT_ROOT. Prints each fault as FILE:LINE:
message and exits 1 when there is one.
"""
import re
import sys
from pathlib import Path

# What each folder may include, besides itself.
ALLOWED = {
    "src/scene": set(),
    "src/io": set(),
    "src/kit": {"io"},
    "src/loader": {"scene", "io"},
    "src/geometry": {"scene", "io"},
    "src/render": {"scene", "loader", "geometry", "kit", "io"},
    "src/model": {"kit", "loader", "geometry", "scene", "io"},
    "src/view": {"render", "model", "kit", "loader", "geometry", "scene", "io"},
    "src/platform": {"kit", "io"},
    "src/platform/assimp": {"platform", "model", "kit", "io"},
    "src/platform/meshopt": {"platform", "model", "kit", "io"},
    "src/app": {"scene", "loader", "geometry", "kit", "render", "model", "view", "platform", "io"},
    "tools": {"scene", "loader", "geometry", "kit", "render", "platform", "app", "model", "view", "io"},
    # The library's public face and the Python module over it: front ends
    # as the window and the page are.
    "src/library": {"scene", "loader", "geometry", "kit", "render", "platform", "model", "view", "io", "quillfen"},
    "python": {"quillfen"},
    # The page's module is built for the browser: the view, the core and the
    # kit only.
    "web": {"scene", "loader", "geometry", "kit", "render", "view", "io"},
}

# Headers of outside libraries, and the one back end that may include each.
LIBRARIES = {
    r"SDL2?[./]": "src/platform/sdl",
    r"(turbojpeg|jpeglib)\.h": "src/platform/jpeg",
    r"png\.h": "src/platform/png",
    r"gif_lib\.h": "src/platform/gif",
    r"assimp/": "src/platform/assimp",
    r"libimagequant\.h": "src/platform/gif",
    r"meshoptimizer\.h": "src/platform/meshopt",
    r"emscripten[./]": "web",
    r"GL/": "src/platform/osmesa",
    r"webp/": "src/platform/webp",
    r"lib(avcodec|avformat|avutil|swscale)/": "src/platform/video",
    r"stb(/|_image)": "src/platform/stb",
    r"pybind11/": "python",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path: str) -> str:
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if path.startswith(folder + "/"):
            return folder
    return ""


def check(root: Path) -> list:
    faults = []
    files = [f for top in ("src", "tools", "web", "python") for f in (root / top).rglob("*")
             if "node_modules" not in f.parts]
    for file in sorted(files):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        path = file.relative_to(root).as_posix()
        folder = folder_of(path)
        own = folder.split("/")[-1]
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            bracket, name = match.groups()
            if bracket == "<":
                for pattern, home in LIBRARIES.items():
                    if re.match(pattern, name) and not path.startswith(home + "/"):
                        faults.append(f"{path}:{number}: <{name}> belongs to {home}/ alone")
                continue
            top = name.split("/")[0]
            if "/" not in name or folder == "tools" and (root / "tools" / name).exists():
                continue  # a file of its own folder
            if top != own and top not in ALLOWED[folder]:
                faults.append(f"{path}:{number}: \"{name}\" runs up from {folder}/")
    return faults


def main() -> int:
    faults = check(Path(sys.argv[1]))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
