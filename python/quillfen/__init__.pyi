# SPDX-License-Identifier: MIT
# The types of the quillfen module (its code is the extension _quillfen).
import os
from typing import Iterator, Literal, Optional, Sequence, Tuple, Union

import numpy
import numpy.typing

__version__: str

Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Color = Union[int, str, Tuple[int, int, int]]
Picture = numpy.typing.NDArray[numpy.uint8]

# The options every function that shows a scene takes as keywords (those of
# `qf render`, with its defaults):
#   placement: "fitted" | "start-up" | "demo"   turn: Optional[str]
#   spin: (ax, ay, az)     size: (width, height)   view: (yaw, pitch, roll)
#   zoom: float            turns: int              redraw: bool
#   palette: name | path | Sequence[Color] | None
#   background: path | None    background_color: Color (a str: "#rrggbb" or a colour's name)
#   transparent: bool      threads: int (0, the default: as the rule says)
# A value of another type is a TypeError, one beyond the C++ field a
# ValueError, each naming its keyword.


class Error(Exception):
    """Why a scene could not be opened or shown: str(error) is "FILE: MESSAGE"."""
    file: str
    message: str


class Warning:
    """What loading a scene passed over, as `qf check` reports it."""
    @property
    def file(self) -> str: ...
    @property
    def line(self) -> int: ...
    @property
    def text(self) -> str: ...


class View:
    """A view of a scene, turned by its caller."""
    def turn(self, count: int = 1) -> None: ...
    def redraw(self) -> None: ...
    def rotate(self, about_x: int, about_y: int) -> None: ...
    def zoom(self, steps: int) -> None: ...
    def restart(self) -> None: ...
    @property
    def turns(self) -> int: ...
    @property
    def size(self) -> Tuple[int, int]: ...
    @property
    def turning(self) -> int: ...
    def picture(self, alpha: bool = False) -> Picture: ...
    def surface(self) -> Picture: ...


class Frames(Iterator[Picture]):
    def __iter__(self) -> "Frames": ...
    def __next__(self) -> Picture: ...
    def __len__(self) -> int: ...


class Scene:
    """A scene as it was read; never changed, so any number of threads may use it."""
    @property
    def name(self) -> str: ...
    @property
    def warnings(self) -> list[Warning]: ...
    def render(self, *, placement: Literal["fitted", "start-up", "demo"] = ..., turn: Optional[str] = ...,
               spin: Sequence[int] = ..., size: Tuple[int, int] = ..., view: Sequence[int] = ..., zoom: float = ...,
               turns: int = ..., redraw: bool = ..., palette: Union[Path, Sequence[Color], None] = ...,
               background: Optional[Path] = ..., background_color: Color = ..., transparent: bool = ...,
               threads: int = ...) -> Picture: ...
    def frames(self, count: int, **options: object) -> Frames: ...
    def view(self, **options: object) -> View: ...


def open(path: Path, **options: object) -> Scene: ...
def from_text(text: str, folder: Optional[Path] = None, name: str = "scene", **options: object) -> Scene: ...
def demo(folder: Optional[Path] = None, **options: object) -> Scene: ...
# dither: True Floyd-Steinberg, False none (qf import's ordered is its own).
def import_model(path: Path, *, up: Literal["y", "z"] = ..., flip: bool = ..., double_sided: bool = ...,
                 fix_winding: bool = ..., scale: float = ..., light: Optional[Sequence[float]] = ...,
                 ambient: float = ..., lit: bool = ..., dither: bool = ..., texture_size: int = ...,
                 max_triangles: int = ..., max_size: int = ..., **options: object) -> Scene: ...
def demo_folder() -> str: ...
def palette_names() -> str: ...
def save_png(picture: Picture, path: Path) -> None: ...  # uint8 only: another dtype is a ValueError
