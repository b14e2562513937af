# SPDX-License-Identifier: MIT
"""The Python module against the programs: its arrays have the pixels of
`qf render --png` (the demo, a fitted scene, imported models), its errors
the programs' messages, its warnings those of `qf check`; threads render
alike at once, and a scene and its views may go in any order.

Run by CTest with Debian's interpreter: QF names the built qf, QF_ASSETS the
demo's folder and QF_TEST_DATA the tests' fixtures.
"""
import gc
import os
import signal
import subprocess
import threading
import time
from pathlib import Path

import numpy
import pytest
from PIL import Image

import quillfen

QF = os.environ["QF"]
ASSETS = Path(os.environ["QF_ASSETS"])
DATA = Path(os.environ["QF_TEST_DATA"])
DEMO = ASSETS / "circumvent.qfa"

# A textured quad and a coloured box: an OBJ with its material and texture.
QUAD_OBJ = """mtllib quad.mtl
v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
usemtl face
f 1/1 2/2 3/3
f 1/1 3/3 4/4
"""
QUAD_MTL = "newmtl face\nKd 1 1 1\nmap_Kd checks.png\n"
BOX_OBJ = "".join(f"v {x} {y} {z}\n" for x in (0, 1) for y in (0, 2) for z in (0, 3)) + """
f 1 3 4 2
f 5 6 8 7
f 1 2 6 5
f 3 7 8 4
f 1 5 7 3
f 2 4 8 6
"""


def qf(*args, cwd=None):
    return subprocess.run([QF, *map(str, args)], capture_output=True, text=True, cwd=cwd)


def png_pixels(path):
    return numpy.asarray(Image.open(path))


def qf_picture(tmp_path, *args):
    out = tmp_path / "qf.png"
    done = qf("render", *args, "--png", out)
    assert done.returncode == 0, done.stderr
    return png_pixels(out)


@pytest.fixture(scope="module")
def models(tmp_path_factory):
    folder = tmp_path_factory.mktemp("models")
    (folder / "quad.obj").write_text(QUAD_OBJ)
    (folder / "quad.mtl").write_text(QUAD_MTL)
    checks = numpy.indices((32, 32)).sum(axis=0) // 4 % 2
    Image.fromarray(numpy.where(checks[..., None] == 1, [230, 40, 30], [20, 60, 220]).astype(numpy.uint8)).save(
        folder / "checks.png")
    (folder / "box.obj").write_text(BOX_OBJ)
    return folder


@pytest.mark.parametrize("name, scene, options, qf_args", [
    ("the demo", None, {}, []),
    ("a fitted scene", DEMO, {}, [DEMO]),
    ("a palette, a size and a camera", DEMO,
     dict(palette="cga16", size=(160, 120), view=(30, 10, 0), zoom=1.5, turns=5),
     [DEMO, "--palette", "cga16", "--size", "160x120", "--view", "30,10,0", "--zoom", "1.5", "--turns", 5]),
    ("a spin, a colour and a redraw", DEMO, dict(spin=(3, 0, 5), background_color="#102030", redraw=True),
     [DEMO, "--spin", "3,0,5", "--background-color", "#102030", "--redraw"]),
    ("the demo's placement of another scene", DATA / "placement/two_lattices.qfa",
     dict(placement="start-up", turn="Tazu"), [DATA / "placement/two_lattices.qfa", "--no-fit", "--turn", "Tazu"]),
])
def test_render_has_the_pixels_of_qf_render(tmp_path, name, scene, options, qf_args):
    opened = quillfen.demo(ASSETS) if scene is None else quillfen.open(scene)
    picture = opened.render(**options)
    assert picture.dtype == numpy.uint8 and picture.shape[2] == 3, name
    numpy.testing.assert_array_equal(picture, qf_picture(tmp_path, *qf_args), err_msg=name)


def test_transparency_gives_rgba_as_qf_render_writes_it(tmp_path):
    picture = quillfen.open(DEMO).render(transparent=True)
    assert picture.shape == (361, 481, 4)
    expected = qf_picture(tmp_path, DEMO, "--transparent")
    numpy.testing.assert_array_equal(picture, expected)
    assert (picture[..., 3] == 0).any() and (picture[..., 3] == 255).any()


def test_frames_are_the_png_sequence(tmp_path):
    frames = list(quillfen.open(DEMO).frames(3, size=(96, 72)))
    assert qf("render", DEMO, "--size", "96x72", "--frames", 3, "--png-sequence", tmp_path / "f%d.png").returncode == 0
    for n, frame in enumerate(frames, 1):
        numpy.testing.assert_array_equal(frame, png_pixels(tmp_path / f"f{n}.png"))


def test_the_surface_is_qf_renders(tmp_path):
    view = quillfen.open(DEMO).view(size=(120, 90))
    view.turn(3)
    assert qf("render", DEMO, "--size", "120x90", "--turns", 3, "--surface", tmp_path / "s.pgm").returncode == 0
    numpy.testing.assert_array_equal(view.surface(), png_pixels(tmp_path / "s.pgm"))


def test_the_module_writes_qf_renders_bytes(tmp_path):
    done = subprocess.run(["/usr/bin/python3", "-m", "quillfen", DEMO, "--size", "100x80", "-o", tmp_path / "m.png"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert qf("render", DEMO, "--size", "100x80", "--png", tmp_path / "q.png").returncode == 0
    assert (tmp_path / "m.png").read_bytes() == (tmp_path / "q.png").read_bytes()


def test_the_module_writes_no_picture_to_standard_output():
    done = subprocess.run(["/usr/bin/python3", "-m", "quillfen", DEMO, "-o", "-"], capture_output=True)
    assert done.returncode == 2 and done.stdout == b""
    assert done.stderr.endswith(b'python3 -m quillfen: error: argument -o/--png/--output: "-" is not taken: give a file\n')


@pytest.mark.parametrize("output, extra, what", [
    ("scene.qfa", [], "the scene file"),
    ("colours.txt", ["--palette", "colours.txt"], "the palette"),
])
def test_the_module_replaces_no_file_it_reads(tmp_path, output, extra, what):
    (tmp_path / "scene.qfa").write_bytes(DEMO.read_bytes())
    (tmp_path / "colours.txt").write_text("#000000\n#ffffff\n")
    before = (tmp_path / output).read_bytes()
    done = subprocess.run(["/usr/bin/python3", "-m", "quillfen", "scene.qfa", *extra, "-o", output],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 2
    assert done.stderr == (f"python3 -m quillfen: {output}: the PNG would replace {what}, an input of this run; "
                           "nothing is written\n")
    assert (tmp_path / output).read_bytes() == before


@pytest.mark.parametrize("model, options, qf_options", [
    ("box.obj", {}, []),
    ("quad.obj", dict(texture_size=32, up="y"), ["--texture-size", "32"]),
    ("box.obj", dict(flip=True, lit=False, double_sided=True), ["--flip", "--no-light", "--double-sided"]),
])
def test_an_imported_model_has_the_pixels_of_qf_import_and_render(tmp_path, models, model, options, qf_options):
    scene = quillfen.import_model(models / model, **options)
    done = qf("import", models / model, "-o", tmp_path / "model.qfa", "-q", *qf_options)
    assert done.returncode == 0, done.stderr
    numpy.testing.assert_array_equal(scene.render(size=(200, 150)),
                                     qf_picture(tmp_path, tmp_path / "model.qfa", "--size", "200x150"))


@pytest.mark.parametrize("call, message", [
    (lambda: quillfen.open("no/such.qfa"), "no/such.qfa: cannot read the scene file: No such file or directory"),
    (lambda: quillfen.open(DATA), f"{DATA}: cannot read the scene file: is a folder, not a regular file"),
    (lambda: quillfen.open(DEMO).render(size=(1, 1)),
     "size: 1x1 is not two whole numbers from 2 to 16384, at most 67108864 pixels in all"),
    (lambda: quillfen.open(DEMO).render(background="no/such.jpeg"), "no/such.jpeg: No such file or directory"),
    (lambda: quillfen.open(DEMO).render(palette="no-such-palette"),
     "no-such-palette: palette: No such file or directory; it is no palette's name either (" +
     quillfen.palette_names() + ")"),
    (lambda: quillfen.import_model("no/such.obj"), "no/such.obj: "),
])
def test_errors_raise_with_the_programs_message(call, message):
    with pytest.raises(quillfen.Error) as raised:
        call()
    assert str(raised.value).startswith(message)
    assert str(raised.value) == (f"{raised.value.file}: " if raised.value.file else "") + raised.value.message


def test_unknown_keywords_are_type_errors():
    with pytest.raises(TypeError, match="unexpected keyword argument 'colour'"):
        quillfen.open(DEMO).render(colour=1)


# A value of a type the keyword does not take, or one beyond the C++ type
# that holds it, is refused naming the keyword, never a bare cast error.
@pytest.mark.parametrize("options, error, message", [
    (dict(size=(320.5, 240)), TypeError, "size: (width, height) of whole numbers, not float"),
    (dict(size="320x240"), TypeError, "size: (width, height) of whole numbers, not str"),
    (dict(size=(2**40, 2)), ValueError, "size: 1099511627776 is out of range, -2147483648 to 2147483647"),
    (dict(turns=2.5), TypeError, "turns: a whole number of turns, not float"),
    (dict(turns=None), TypeError, "turns: a whole number of turns, not NoneType"),
    (dict(turns=2**31), ValueError, "turns: 2147483648 is out of range, -2147483648 to 2147483647"),
    (dict(zoom="2"), TypeError, "zoom: a number, not str"),
    (dict(spin=(1.5, 0, 0)), TypeError, "spin: three whole degrees, not float"),
    (dict(view=(1, 2)), ValueError, "view: three whole degrees, not 2 values"),
    (dict(transparent="no"), TypeError, "transparent: True or False, not str"),
    (dict(background_color=-1), ValueError, "background_color: -1 is out of range, 0 to 16777215"),
    (dict(background_color=(0, 256, 0)), ValueError, "background_color: 256 is out of range, 0 to 255"),
    (dict(background_color="navyblue"), ValueError, 'background_color: "navyblue" is not #rrggbb or a colour'),
    (dict(palette=3), TypeError, "palette: a palette's name, a path, colours or None, not int"),
    (dict(background=3), TypeError, "background: a path (str, bytes or os.PathLike), not int"),
    (dict(turn=1), TypeError, "turn: a lattice's name or None, not int"),
    (dict(threads="2"), TypeError, "threads: a whole number of threads"),
])
def test_wrong_values_name_their_keyword(options, error, message):
    with pytest.raises(error) as raised:
        quillfen.open(DEMO).render(**options)
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("options, error, message", [
    (dict(dither="ordered"), TypeError, "dither: True or False, not str"),
    (dict(max_size="1KiB"), TypeError, "max_size: a whole number of bytes, not str"),
    (dict(max_triangles=-1), ValueError, "max_triangles: -1 is out of range, 0 to 9223372036854775807"),
    (dict(light=(0, 1)), ValueError, "light: three numbers X, Y, Z, not 2 values"),
])
def test_wrong_import_values_name_their_keyword(models, options, error, message):
    with pytest.raises(error) as raised:
        quillfen.import_model(models / "box.obj", **options)
    assert str(raised.value) == message


def test_colour_names_and_threads_left_to_the_rule_are_qf_renders(tmp_path):
    picture = quillfen.open(DEMO).render(background_color="navy", threads=0, size=(120, 90))
    numpy.testing.assert_array_equal(
        picture, qf_picture(tmp_path, DEMO, "--background-color", "navy", "--threads", 0, "--size", "120x90"))


def test_numpy_scalars_are_taken_as_their_numbers():
    scene = quillfen.open(DEMO)
    numpy.testing.assert_array_equal(
        scene.render(size=(numpy.int32(64), numpy.int64(48)), zoom=numpy.float32(1.5), transparent=numpy.bool_(False)),
        scene.render(size=(64, 48), zoom=1.5))


# Paths reach the file system as os.fsencode makes them: bytes as they are,
# a str's lone surrogates as the bytes they stand for; messages come back
# the same way, so that a name that is no UTF-8 raises quillfen.Error.
def test_paths_of_any_bytes_open_and_are_named_back(tmp_path):
    name = os.fsdecode(b"\xff scene.qfa")
    (tmp_path / name).write_bytes(DEMO.read_bytes())
    (tmp_path / "plain.qfa").write_bytes(DEMO.read_bytes())
    expected = quillfen.open(tmp_path / "plain.qfa").render(size=(64, 48))
    for path in (tmp_path / name, str(tmp_path / name), os.fsencode(tmp_path / name)):
        numpy.testing.assert_array_equal(quillfen.open(path).render(size=(64, 48)), expected)
    missing = str(tmp_path / os.fsdecode(b"\xfe.qfa"))
    with pytest.raises(quillfen.Error) as raised:
        quillfen.open(missing)
    assert raised.value.file == missing


def test_a_message_quoting_bytes_that_are_no_text_is_quillfen_error(tmp_path):
    palette = tmp_path / "bad.txt"
    palette.write_bytes(b"\xff\x00zz\n")
    with pytest.raises(quillfen.Error) as raised:
        quillfen.open(DEMO).render(palette=palette)
    said = subprocess.run([QF, "render", DEMO, "--palette", palette, "--png", tmp_path / "q.png"], capture_output=True)
    # The bytes qf render quotes, the NUL among them.
    quoted = b': line 1: "\xff\x00zz" is not a colour #rrggbb'
    assert quoted in said.stderr
    assert os.fsencode(raised.value.message).endswith(quoted)


@pytest.mark.parametrize("picture", [numpy.full((2, 3, 3), 0.9, numpy.float32), numpy.full((2, 3, 3), 300, numpy.int32)],
                         ids=["float32", "int32"])
def test_save_png_refuses_what_is_not_uint8(tmp_path, picture):
    with pytest.raises(ValueError, match=f"save_png: a picture is uint8, not {picture.dtype}"):
        quillfen.save_png(picture, tmp_path / "p.png")
    assert not (tmp_path / "p.png").exists()


def test_save_png_takes_a_uint8_view_of_any_layout(tmp_path):
    picture = numpy.arange(2 * 3 * 3, dtype=numpy.uint8).reshape(2, 3, 3)
    quillfen.save_png(picture[:, ::-1], tmp_path / "p.png")
    numpy.testing.assert_array_equal(png_pixels(tmp_path / "p.png"), picture[:, ::-1])


# Ctrl-C stops a long render soon, as it stops qf render, and leaves
# nothing behind: the next render is whole. The bound only guards against
# waiting for the whole render (many seconds).
def test_sigint_stops_a_long_render():
    scene = quillfen.open(DEMO)
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            scene.render(size=(4000, 4000), turns=2000)
    finally:
        timer.cancel()
    assert time.monotonic() - started < 5
    numpy.testing.assert_array_equal(scene.render(size=(96, 72)), quillfen.open(DEMO).render(size=(96, 72)))


@pytest.mark.parametrize("scene", sorted((DATA / "loader/check").glob("*.qfa")), ids=lambda p: p.name)
def test_warnings_are_qf_checks(scene):
    said = qf("check", "--max-warnings", 0, scene).stderr.splitlines()
    assert [str(w) for w in quillfen.open(scene).warnings] == said


def test_text_loads_as_its_file_does():
    folder = DATA / "loader/check"
    from_file = quillfen.open(folder / "texels.qfa")
    from_text = quillfen.from_text((folder / "texels.qfa").read_text(), folder, name=str(folder / "texels.qfa"))
    assert [str(w) for w in from_text.warnings] == [str(w) for w in from_file.warnings]
    numpy.testing.assert_array_equal(from_text.render(), from_file.render())


def test_four_threads_render_the_same_arrays():
    scene = quillfen.open(DEMO)
    options = [dict(turns=n, size=(160, 120)) for n in (2, 7, 13, 29)]
    alone = [scene.render(**o) for o in options]
    together = [None] * len(options)
    start = threading.Barrier(len(options))

    def render(i):
        start.wait()
        for _ in range(3):
            together[i] = scene.render(**options[i])

    threads = [threading.Thread(target=render, args=(i,)) for i in range(len(options))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        numpy.testing.assert_array_equal(a, b)


def test_a_scene_and_its_views_go_in_any_order(models):
    scene = quillfen.import_model(models / "quad.obj")
    view = scene.view()
    frames = scene.frames(2)
    picture = scene.render()
    kept = picture.copy()
    del scene
    gc.collect()
    view.turn(2)
    numpy.testing.assert_array_equal(view.picture(), picture)
    first = next(frames)
    del view
    gc.collect()
    numpy.testing.assert_array_equal(first, picture)
    assert next(frames).shape == picture.shape
    del frames
    gc.collect()
    numpy.testing.assert_array_equal(picture, kept)  # the array keeps its image
