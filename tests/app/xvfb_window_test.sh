#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer's window as people use one, on a real X server (Xvfb) with a
# window manager (openbox, for full screen): H shows the keys over the
# picture and hides them again, while S still writes the frame as qf render
# --png writes it (the overlay never enters the window's pixels); F11 fills
# the screen with the frame centred at the largest whole scale that fits and
# gives the window back; a file dropped on the window (by the drag-and-drop
# protocol of X) opens in it as `quillfen FILE` would, titled after it; one
# that holds nothing leaves the scene shown.
#
#   xvfb_window_test.sh QUILLFEN QF SCREEN_CHECK X_DROP ASSETS DATA
#
# DATA holds the scene that is dropped (circumvent.qfa and its texels).
# Exits 77 (skipped) when Xvfb, xwd, xdotool or openbox is missing, except
# under CI.
set -euo pipefail

quillfen=$1 qf=$2 check=$3 x_drop=$4 assets=$5 data=$6
. "$(dirname "$0")/xvfb_common.sh"
xvfb_begin xvfb_window_test 1280x1024 xwd xdotool openbox
mkdir -p "$work/home"
HOME=$work/home openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
# (Output is looked at whole: grep -q would stop reading it, and the
# writer's broken pipe would fail the pipeline.)
wm_up() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id #"* ]]; }
for _ in $(seq 200); do
  wm_up && break
  sleep 0.05
done
wm_up || fail "openbox did not start: $(cat "$work/wm.log")"

# The demo in a folder of its own (S writes there); the scene to drop in
# another, beside its texels.
mkdir -p "$work/demo" "$work/drop"
cp "$assets/circumvent.qfa" "$assets"/*.raw "$assets/OxbelKiosk.jpeg" "$work/demo/"
cp "$data/circumvent.qfa" "$work/drop/cube.qfa"
cp "$data"/*.raw "$work/drop/"
cd "$work/demo"

"$quillfen" --scale 1 >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!
find_window

key() { xdotool key --window "$window" "$@"; }
shot() { xwd -silent -id "$window" -out "$work/$1.xwd"; }
# Waits up to two seconds for the window's title to be $1.
wait_for_title() {
  for _ in $(seq 200); do
    [ "$(xdotool getwindowname "$window")" = "$1" ] && return 0
    sleep 0.01
  done
  return 1
}
# S: the screenshot's name once it is written.
screenshot() {
  local before
  before=$(wc -l <"$work/viewer.out")
  key s
  for _ in $(seq 200); do
    [ "$(wc -l <"$work/viewer.out")" -gt "$before" ] && break
    sleep 0.01
  done
  [ "$(wc -l <"$work/viewer.out")" -gt "$before" ] || fail "S printed no screenshot name"
  tail -1 "$work/viewer.out"
}

wait_for_title "circumvent.qfa — QuillFen" || fail "the demo's window is titled '$(xdotool getwindowname "$window")'"
say "the demo's window is titled 'circumvent.qfa — QuillFen'"

# The keys over the picture, never in it.
sleep 0.5
key space
sleep 0.3
shot plain
key h
sleep 0.3
shot help
name=$(screenshot)
"$check" compare "$work/plain.xwd" "$name" || fail "paused, the window's frame is not what S wrote"
"$check" compare "$work/help.xwd" "$name" 2>/dev/null && fail "H showed nothing over the picture"
turn=${name#quillfen-}
turn=${turn%.png}
"$qf" render --png "$work/ref.png" --turns "$turn" || fail "qf render --png failed"
cmp -s "$name" "$work/ref.png" || fail "with the keys shown, S wrote other pixels than qf render --png --turns $turn"
key question
sleep 0.3
shot hidden
"$check" compare "$work/hidden.xwd" "$name" || fail "? did not hide the keys"
key F1
sleep 0.3
shot f1
"$check" compare "$work/f1.xwd" "$name" 2>/dev/null && fail "F1 showed nothing over the picture"
key h
sleep 0.3
say "H, ? and F1 show and hide the keys over the picture; S still writes qf render's bytes"

# Full screen and back.
key F11
width() { xwininfo -id "$window" | awk '$1 == "Width:" { print $2 }'; }
for _ in $(seq 200); do
  [ "$(width)" = 1280 ] && break
  sleep 0.01
done
sleep 0.3
shot full
scale=$("$check" centred "$work/full.xwd" "$name") || fail "full screen does not show the frame centred at a whole scale"
[ "$scale" -eq 2 ] || fail "full screen shows the frame at scale $scale, not 2"
say "F11: the frame fills the screen at scale 2, centred on black"
key F11
for _ in $(seq 200); do
  [ "$(width)" = 481 ] && break
  sleep 0.01
done
sleep 0.3
shot back
"$check" compare "$work/back.xwd" "$name" || fail "F11 again did not give the window back at scale 1"
say "F11 again: the window as it was"

# A file dropped on the window.
"$x_drop" "$window" "$work/drop/cube.qfa" || fail "the drop did not go through"
wait_for_title "cube.qfa — QuillFen" || fail "after the drop the window is titled '$(xdotool getwindowname "$window")'"
sleep 0.3
key space
sleep 0.3
name=$(screenshot)
turn=${name#quillfen-}
turn=${turn%.png}
(cd "$work/drop" && "$qf" render cube.qfa --png "$work/dropped.png" --turns "$turn") || fail "qf render --png failed"
cmp -s "$name" "$work/dropped.png" || fail "the dropped scene's $name differs from qf render cube.qfa --png --turns $turn"
say "a dropped file opens as quillfen FILE: $name equals qf render cube.qfa --png --turns $turn"

# A file that shows nothing leaves the scene shown, and says so.
: >"$work/drop/empty.qfa"
"$x_drop" "$window" "$work/drop/empty.qfa" || fail "the drop of an empty file did not go through"
for _ in $(seq 200); do
  [[ "$(cat "$work/viewer.err")" == *"empty.qfa: holds no triangles; the scene shown stays"* ]] && break
  sleep 0.01
done
[[ "$(cat "$work/viewer.err")" == *"empty.qfa: holds no triangles; the scene shown stays"* ]] ||
  fail "a dropped empty file was not reported"
[ "$(xdotool getwindowname "$window")" = "cube.qfa — QuillFen" ] || fail "a dropped empty file changed the title"
say "a dropped file that holds no triangles is said, and the scene shown stays"

quit_on_q
say "passed"
