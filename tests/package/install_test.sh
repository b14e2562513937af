#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a DESTDIR of its own, as a packager runs it: the
# files are held to installed.txt, and the installed qf, far from the build
# tree, finds the installed demo and renders it as the built qf does.
#   install_test.sh CMAKE BUILD_DIR BUILT_QF
set -euo pipefail
cmake=$1 build=$2 built_qf=$3
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$dest.log" 2>&1 || { cat "$dest.log"; exit 1; }
rm -f "$dest.log"
python3 "$here/check_installed.py" --root "$dest/usr" --qf "$dest/usr/bin/qf"

cd "$dest"
"$dest/usr/bin/qf" render --surface installed.pgm
"$built_qf" render --surface built.pgm
cmp installed.pgm built.pgm
echo "install_test: the installed qf renders the installed demo as the built one renders its own"
