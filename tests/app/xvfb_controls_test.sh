#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the viewer's controls on a real X server (Xvfb): a scene
# given by a path from another folder, with its texel files beside it; Space
# freezes and frees the frame; S writes the frame as qf render --png writes
# that turn; 1, 2, 3 and 4 show it as exact blocks; --watch shows a
# saved edit within a second; C prints the qf render command that draws
# the window's frame after turning and zooming keys and keeps the last good scene through a broken
# save; the window is titled after the scene; 1 to 4 show the frame as
# exact blocks of that size; Q quits with 0.
#
#   xvfb_controls_test.sh QUILLFEN QF SCREEN_CHECK ASSETS
#
# Exits 77 (skipped) when Xvfb, xwd or xdotool is missing, except under CI.
set -euo pipefail

quillfen=$1 qf=$2 check=$3 assets=$4
. "$(dirname "$0")/xvfb_common.sh"
xvfb_begin xvfb_controls_test 2100x1600 xwd xdotool

# The scene and its texel files in a folder of their own; the viewer runs in
# another one.
mkdir -p "$work/scenes/boat" "$work/elsewhere"
cp "$assets/circumvent.qfa" "$assets/crest.raw" "$assets/tiles.raw" "$work/scenes/boat/"
scene=../scenes/boat/circumvent.qfa
cd "$work/elsewhere"

"$quillfen" "$scene" --watch >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!
find_window
name=$(xdotool getwindowname "$window")
[ "$name" = "circumvent.qfa — QuillFen" ] || fail "the window is titled '$name', not 'circumvent.qfa — QuillFen'"
say "the window is titled '$name'"

key() { xdotool key --window "$window" "$@"; }
shot() { xwd -silent -id "$window" -out "$work/$1.xwd"; }
# The pixels of two screenshots (a window dump also holds the window's title).
same() {
  "$check" png "$work/$2.xwd" "$work/$2.png" && "$check" compare "$work/$1.xwd" "$work/$2.png" 2>/dev/null
}
# Waits up to a second for a line matching $1 in the file $2.
wait_for() {
  for _ in $(seq 100); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}

sleep 0.5
key space
sleep 0.2
shot a
sleep 1
shot b
same a b || fail "paused, two screenshots a second apart differ"
say "paused: two screenshots a second apart are the same pixels"
key space
sleep 0.5
shot c
same b c && fail "resumed, the frame did not change"
say "resumed: the frame changes"

key space
sleep 0.2
key s
wait_for 'quillfen-.*\.png' "$work/viewer.out" || fail "S printed no screenshot name"
name=$(tail -1 "$work/viewer.out")
turn=${name#quillfen-}
turn=${turn%.png}
[ -f "$name" ] || fail "S said $name but wrote nothing here"
# The reference renders in the scene's own folder, where every program has
# always found its texel files.
(cd "$work/scenes/boat" && "$qf" render circumvent.qfa --png "$work/ref.png" --turns "$turn") ||
  fail "qf render --png failed"
cmp -s "$name" "$work/ref.png" || fail "$name differs from qf render --png --turns $turn"
say "S wrote $name, equal to qf render --png --turns $turn (textures found from another folder)"

for scale in 2 3 4 1; do
  key "$scale"
  sleep 0.7
  shot "scale$scale"
  "$check" compare "$work/scale$scale.xwd" "$work/ref.png" "$scale" ||
    fail "at scale $scale the frame is not exact $scale x $scale blocks"
  say "$scale: the window shows the frame as exact $scale x $scale blocks"
done

# Turned and zoomed by keys while paused, C prints the qf render command of
# what the window shows: run as printed, here, it writes S's bytes.
key Up Up Left plus plus
sleep 0.3
key c
wait_for '^qf render ' "$work/viewer.out" || fail "C printed no qf render command"
command=$(grep '^qf render ' "$work/viewer.out" | tail -1)
key s
for _ in $(seq 100); do
  [ "$(grep -c 'quillfen-.*\.png' "$work/viewer.out")" -ge 2 ] && break
  sleep 0.01
done
shot_name=$(grep 'quillfen-.*\.png' "$work/viewer.out" | tail -1)
[ -f "$shot_name" ] && [ "$shot_name" != "$name" ] || fail "S after the keys wrote no new screenshot"
printed=${command##* -o }
[ -n "$printed" ] && [ "$printed" != "$command" ] || fail "the printed command names no output: $command"
eval "${command/#qf/\"\$qf\"}" || fail "the printed command failed: $command"
cmp -s "$shot_name" "$printed" || fail "'$command' does not draw what S wrote ($shot_name)"
say "C printed '$command'; run here as printed, it writes the bytes S wrote"

# An edit saved by rename, as editors save: the textured faces turn flat.
shot before
sed 's/^Mode: kTexture$/Mode: kPolygon/' "$work/scenes/boat/circumvent.qfa" >"$work/scenes/boat/.edit"
mv "$work/scenes/boat/.edit" "$work/scenes/boat/circumvent.qfa"
wait_for 'reloaded' "$work/viewer.err" || fail "the saved edit was not reloaded within a second"
sleep 0.2
shot after
same before after && fail "the reloaded scene looks as before"
say "--watch: a saved edit is on the screen within a second"

# A texel file saved: the scene is reloaded with it.
python3 -c "import sys; open(sys.argv[1], 'wb').write(bytes(range(256)) * 64)" "$work/scenes/boat/.texels"
mv "$work/scenes/boat/.texels" "$work/scenes/boat/crest.raw"
for _ in $(seq 100); do
  [ "$(grep -c 'reloaded' "$work/viewer.err")" -ge 2 ] && break
  sleep 0.01
done
[ "$(grep -c 'reloaded' "$work/viewer.err")" -ge 2 ] || fail "a saved texel file was not reloaded within a second"
sleep 0.2
shot after
say "--watch: a saved texel file is reloaded within a second"

# A broken save: the file holds nothing drawable. The last good scene stays.
: >"$work/scenes/boat/circumvent.qfa"
wait_for 'the last good scene stays' "$work/viewer.err" || fail "a broken save was not reported"
kill -0 "$viewer_pid" 2>/dev/null || fail "quillfen ended on a broken save"
shot broken
same after broken || fail "a broken save changed the frame"
say "--watch: a broken save is reported and the last good scene stays"

quit_on_q
say "Q: exit 0"
say "passed"
