#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the viewer on a real X server (Xvfb): runs quillfen in
# the assets folder, checks its title, takes screenshots of its window with
# xwd, checks each against qf render --png for the turn count it shows (the
# lattice turns, so the count is found, not assumed), then closes it: three
# times each with Q and with Escape, where the best of three must end the
# program within LIMIT_MS (a loaded machine may hold up one try), then with
# the close box (WM_DELETE_WINDOW) and with SIGTERM, each within a second,
# always with exit code 0.
#
#   xvfb_test.sh QUILLFEN QF SCREEN_CHECK X_CLOSE ASSETS [SCREENSHOT.png [LIMIT_MS]]
#
# With SCREENSHOT.png the first screenshot is also written there (an empty
# argument writes none). LIMIT_MS is 200 unless given. Exits 77 (skipped)
# when Xvfb, xwd or xdotool is missing, except under CI.
set -euo pipefail

quillfen=$1 qf=$2 check=$3 x_close=$4 assets=$5 save=${6:-} limit_ms=${7:-200}
. "$(dirname "$0")/xvfb_common.sh"
xvfb_begin xvfb_test 800x600 xwd xdotool
cd "$assets"

now() { date +%s.%N; }
# Arithmetic on seconds with fractions.
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

title="circumvent.qfa — QuillFen"
start_viewer() {
  "$quillfen" >"$work/viewer.log" 2>&1 &
  viewer_pid=$!
  find_window
  local name
  name=$(xdotool getwindowname "$window")
  [ "$name" = "$title" ] || fail "the window is titled '$name', not '$title'"
}

# Waits for the viewer to end; fails unless it ends within a second with 0.
expect_clean_exit() {
  local how=$1 begin
  begin=$(now)
  expect_exit "$how"
  echo "xvfb_test: $how: exit 0 after $(calc "$(now) - $begin") s"
}

# Screenshot N: the window's pixels, the turn count they show, and the same
# turn count from qf render --png.
shoot() {
  local n=$1 turn
  xwd -silent -id "$window" -out "$work/shot$n.xwd"
  shot_time[$n]=$(now)
  turn=$("$check" find "$work/shot$n.xwd" 720) || fail "screenshot $n is no frame of the view"
  "$qf" render --png "$work/ref$n.png" --turns "$turn" || fail "qf render --png failed"
  "$check" compare "$work/shot$n.xwd" "$work/ref$n.png" || fail "screenshot $n differs from qf render --png --turns $turn"
  shot_turn[$n]=$turn
  echo "xvfb_test: screenshot $n equals qf render --png --turns $turn"
}

declare -a shot_time shot_turn
start_viewer
shown=$(now)
sleep 1
shoot 1
sleep 1
shoot 2
[ "${shot_turn[2]}" -gt "${shot_turn[1]}" ] || fail "the lattice did not turn between the screenshots"
rate=$(calc "(${shot_turn[2]} - ${shot_turn[1]}) / (${shot_time[2]} - ${shot_time[1]})")
echo "xvfb_test: ${shot_turn[1]} turns in the first $(calc "${shot_time[1]} - $shown") s; $rate turns per second"
[ -n "$save" ] && "$check" png "$work/shot1.xwd" "$save"

say_ms() { awk "BEGIN { printf \"%d\", ($2 - $1) / 1000000 }"; }

# Q and Escape: three tries each, from the key to the end of the process.
# Every try must end with 0 within a second; the best of three within the
# limit.
for key in q Escape; do
  best=999999 tries=()
  for _ in 1 2 3; do
    start_viewer
    sleep 0.3
    xdotool windowfocus --sync "$window"
    begin=$(date +%s%N)
    xdotool key "$key"
    for _ in $(seq 1000); do
      kill -0 "$viewer_pid" 2>/dev/null || break
      sleep 0.001
    done
    end=$(date +%s%N)
    took=$(say_ms "$begin" "$end")
    kill -0 "$viewer_pid" 2>/dev/null && fail "quillfen still runs 1 s after $key"
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=""
    [ "$status" -eq 0 ] || fail "quillfen exited $status after $key: $(cat "$work/viewer.log")"
    tries+=("$took")
    [ "$took" -lt "$best" ] && best=$took
  done
  [ "$best" -le "$limit_ms" ] || fail "$key: the window closed $best ms after the key at best of three (limit $limit_ms ms)"
  echo "xvfb_test: $key: exit 0, $best ms after the key (best of three: ${tries[*]} ms)"
done

start_viewer
sleep 0.5
"$x_close" "$window"
expect_clean_exit "the close box"

start_viewer
sleep 0.5
kill -TERM "$viewer_pid"
expect_clean_exit "SIGTERM"
echo "xvfb_test: passed"
