# SPDX-License-Identifier: MIT
"""QuillFen's software-rendered frames in Python, as NumPy arrays.

    import quillfen
    scene = quillfen.open("model.qfa")          # placed as `qf render model.qfa`
    picture = scene.render(turns=2, size=(320, 240))  # uint8, 240 x 320 x 3
    for frame in scene.frames(36): ...
    print(*scene.warnings, sep="\\n")             # as `qf check` says them

Every picture has the pixels `qf render --png` writes with the same
options; the interpreter's lock is let go while a scene loads and renders.
"""
from ._quillfen import (Error, Frames, Scene, View, Warning, __version__, demo, demo_folder, from_text, import_model, open,
                        palette_names, save_png)

__all__ = ["Error", "Frames", "Scene", "View", "Warning", "__version__", "demo", "demo_folder", "from_text", "import_model",
           "open", "palette_names", "save_png"]
