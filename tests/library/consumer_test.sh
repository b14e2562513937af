#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program of one's own against an installed QuillFen, as a user builds
# one: the install put in a DESTDIR (or ROOT, an unpacked .deb's /usr), the
# C++ example configured and built against it through find_package (the
# shared library, then COMPONENTS static) and through pkg-config, each run
# to give the bytes `qf render SCENE --png` gives; then the Python example
# against the installed module, whose sprite sheet holds the module's
# frames.
#   consumer_test.sh CMAKE BUILD_DIR QF [ROOT]
set -euo pipefail
cmake=$1 build=$2 qf=$3
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
assets=$(cd "$here/../../assets" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "consumer_test: FAILED: $*" >&2
  exit 1
}

if [ $# -ge 4 ]; then
  root=$4
else
  DESTDIR=$work/dest "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install"; }
  root=$work/dest/usr
fi
export LD_LIBRARY_PATH=$root/lib
"$qf" render "$assets/circumvent.qfa" --size 200x150 --png "$work/expected.png"

for way in shared static; do
  "$cmake" -S "$examples/render-picture" -B "$work/$way" -G Ninja -DCMAKE_PREFIX_PATH="$root" \
    -DQUILLFEN_STATIC=$([ $way = static ] && echo ON || echo OFF) >"$work/$way.log" 2>&1 \
    || { cat "$work/$way.log"; fail "find_package, $way"; }
  "$cmake" --build "$work/$way" >>"$work/$way.log" 2>&1 || { cat "$work/$way.log"; fail "the build, $way"; }
  "$work/$way/render-picture" "$assets/circumvent.qfa" "$work/$way.png" 200 150
  cmp "$work/$way.png" "$work/expected.png" || fail "find_package, $way: another picture than qf render's"
done
# The shared one runs with the installed library, and only the static one
# holds it.
ldd "$work/shared/render-picture" | grep -q "$root/lib/libquillfen.so.0" || fail "not linked to the installed library"
! ldd "$work/static/render-picture" | grep -q libquillfen || fail "the static build needs libquillfen.so"

mkdir "$work/pkg-config"
PKG_CONFIG_PATH=$root/lib/pkgconfig make -s -C "$examples/render-picture" BUILD="$work/pkg-config" \
  CXXFLAGS="-O0" >"$work/make.log" 2>&1 || { cat "$work/make.log"; fail "the pkg-config build"; }
"$work/pkg-config/render-picture" "$assets/circumvent.qfa" "$work/pkg-config.png" 200 150
cmp "$work/pkg-config.png" "$work/expected.png" || fail "pkg-config: another picture than qf render's"

# The README's pkg-config command against a prefix the loader does not
# search, as ~/.local is: the rpath alone finds the library.
if [ $# -lt 4 ]; then
  "$cmake" --install "$build" --prefix "$work/prefix" >"$work/prefix.log" 2>&1 \
    || { cat "$work/prefix.log"; fail "cmake --install --prefix"; }
  (
    unset LD_LIBRARY_PATH
    export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
    cd "$work"
    c++ -std=c++17 "$examples/render-picture/main.cpp" -o readme-app $(pkg-config --cflags --libs quillfen) \
      -Wl,-rpath,$(pkg-config --variable=libdir quillfen)
    ./readme-app "$assets/circumvent.qfa" readme.png 200 150 >/dev/null
  ) || fail "the README's pkg-config command, under a prefix of its own"
  cmp "$work/readme.png" "$work/expected.png" || fail "the README's pkg-config command: another picture"
fi

# Two models, imported by the module the install holds.
mkdir "$work/models"
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n' >"$work/models/a-tetrahedron.obj"
printf 'v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\nf 4 3 2 1\n' >"$work/models/b-card.obj"
export PYTHONPATH=$root/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 "$examples/sprite_sheet.py" "$work/models" "$work/sheet.png" --frames 4 --size 64x48
/usr/bin/python3 - "$work" "$root" <<'PY' || fail "the sprite sheet holds other frames than the module's"
import sys, numpy, quillfen
from PIL import Image
work, root = sys.argv[1:]
assert quillfen.__file__.startswith(root), quillfen.__file__
sheet = numpy.asarray(Image.open(f"{work}/sheet.png"))
assert sheet.shape == (96, 256, 4), sheet.shape
for row, name in enumerate(["a-tetrahedron.obj", "b-card.obj"]):
    scene = quillfen.import_model(f"{work}/models/{name}")
    for column in range(4):
        frame = scene.render(size=(64, 48), spin=(0, 0, 0), view=(column * 90, 0, 0), transparent=True)
        numpy.testing.assert_array_equal(sheet[row * 48:(row + 1) * 48, column * 64:(column + 1) * 64], frame)
PY
echo "consumer_test: find_package (shared and static), pkg-config and the Python example build and run against $root"
