#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A run reads its scene once: qf render and qf bench open the scene file
# once and each texel file once however many textures name it (one of them
# missing, named twice), as the system's openat calls show.
#
#   opens_once_test.sh QF
#
# Exits 77 (skipped) when strace is missing, except under CI.
set -euo pipefail

qf=$(realpath "$1")
if ! command -v strace >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "opens_once_test: FAILED: strace is not installed" >&2
    exit 1
  fi
  echo "opens_once_test: strace is not installed; skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "opens_once_test: FAILED: $*" >&2
  exit 1
}

# Three textures read one texel file; two name one that is not there.
{
  echo "Lattice: Tazu"
  echo "Mesh: M"
  for v in "1 -40 -40 0" "2 40 -40 0" "3 40 40 0"; do echo "Vertex: $v"; done
  for t in 1 2 3; do
    printf 'Texture: %s\nMode: kTexture\nWidth: 2\nHeight: 2\nPrefix: shared.raw\nEnd: Texture\n' "$t"
  done
  for t in 4 5; do
    printf 'Texture: %s\nMode: kTexture\nWidth: 2\nHeight: 2\nPrefix: gone.raw\nEnd: Texture\n' "$t"
  done
  echo "Triangle: 1 1 2 3 1"
  echo "End: Mesh"
  echo "End: Lattice"
} >"$work/scene.qfa"
printf '\001\002\003\004' >"$work/shared.raw"

# The number of times each name was opened, from strace's lines.
opens() {
  local trace=$1 name=$2
  grep -c "openat(AT_FDCWD, \"[^\"]*$name\"" "$trace" || true
}

check() {
  local what=$1
  shift
  (cd "$work" && strace -f -qq -e trace=openat -o trace.txt "$qf" "$@" >/dev/null 2>&1) || true
  for name in scene.qfa shared.raw gone.raw; do
    local count
    count=$(opens "$work/trace.txt" "$name")
    [ "$count" -eq 1 ] || fail "$what opened $name $count times, not once"
  done
  echo "opens_once_test: $what: the scene and each texel file opened once"
}

check "qf render SCENE --png" render scene.qfa --png out.png
check "qf render --scene SCENE --surface" render --scene scene.qfa --surface out.pgm --background-color navy
check "qf render SCENE --gif" render scene.qfa --gif out.gif --frames 2
check "qf bench" bench scene.qfa --turns 2
echo "opens_once_test: passed"
