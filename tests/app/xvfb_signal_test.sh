#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer on a real X server (Xvfb) ends promptly on SIGTERM while it
# loads a million-triangle scene and while it draws that scene's first
# frame, refuses a FIFO as its scene at once, and ends with a message when
# its display goes away.
#
#   xvfb_signal_test.sh QUILLFEN [LIMIT_MS]
#
# Exits 77 (skipped) when Xvfb or xdotool is missing, except under CI.
set -euo pipefail

quillfen=$1 limit_ms=${2:-200}
. "$(dirname "$0")/xvfb_common.sh"
xvfb_begin xvfb_signal_test 1280x1024 xdotool python3
now_ms() { date +%s%3N; }

# A sphere of 708 x 708 quads: 1 002 528 triangles.
python3 - "$work/globe.qfa" <<'PY'
import math, sys
n, r = 708, 3000
out = ["Lattice: Tazu", "Mesh: Globe"]
index = lambda i, j: i * (n + 1) + j + 1
for i in range(n + 1):
    t = math.pi * i / n
    for j in range(n + 1):
        p = 2 * math.pi * j / n
        out.append("Vertex: %d %d %d %d" % (index(i, j), int(r * math.sin(t) * math.cos(p)),
                                            int(r * math.cos(t)), int(r * math.sin(t) * math.sin(p))))
out += ["Texture: 1", "Mode: kPolygon", "Color: 30", "End: Texture"]
k = 1
for i in range(n):
    for j in range(n):
        out.append("Triangle: %d %d %d %d 1" % (k, index(i, j), index(i + 1, j), index(i + 1, j + 1)))
        out.append("Triangle: %d %d %d %d 1" % (k + 1, index(i, j), index(i + 1, j + 1), index(i, j + 1)))
        k += 2
out += ["End: Mesh", "Origin: 0 0 5000", "End: Lattice"]
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY

window_up() { xdotool search --onlyvisible --pid "$viewer_pid" >/dev/null 2>&1; }

# Sends SIGTERM and wants exit 0; sets took to the milliseconds it took.
term_and_time() {
  local what=$1 begin end status=0
  begin=$(now_ms)
  kill -TERM "$viewer_pid"
  wait "$viewer_pid" || status=$?
  end=$(now_ms)
  viewer_pid=""
  [ "$status" -eq 0 ] || fail "$what: exit status $status after SIGTERM"
  took=$((end - begin))
}

# The best of three tries must be within the limit: a machine busy with
# other work may hold up one of them.
judge() {
  local what=$1
  shift
  [ "$best" -le "$limit_ms" ] || fail "$what: ended $best ms after SIGTERM at best of three (limit $limit_ms ms)"
  say "$what: exit 0, $best ms after SIGTERM (best of three: $*)"
}

# 1. While loading: the window is not up yet.
best=999999 tries=()
for _ in 1 2 3; do
  "$quillfen" "$work/globe.qfa" 2>"$work/viewer.err" &
  viewer_pid=$!
  sleep 0.3
  window_up && fail "the window was up before the scene could have loaded; the load case proves nothing"
  term_and_time "while loading a million triangles"
  tries+=("$took")
  [ "$took" -lt "$best" ] && best=$took
done
judge "while loading a million triangles" "${tries[@]}"

# 2. While drawing the first frame: the window comes up when the load is done
# and the first frame starts at once.
best=999999 tries=()
for _ in 1 2 3; do
  "$quillfen" "$work/globe.qfa" 2>"$work/viewer.err" &
  viewer_pid=$!
  for _ in $(seq 3000); do
    window_up && break
    kill -0 "$viewer_pid" 2>/dev/null || fail "quillfen ended before its window came up"
    sleep 0.01
  done
  window_up || fail "no window came up within 30 s"
  term_and_time "while drawing the first frame of a million triangles"
  tries+=("$took")
  [ "$took" -lt "$best" ] && best=$took
done
judge "while drawing the first frame of a million triangles" "${tries[@]}"

# 3. A FIFO is no scene file: refused at once, nothing waits for a writer.
mkfifo "$work/fifo.qfa"
begin=$(now_ms)
status=0
"$quillfen" "$work/fifo.qfa" 2>"$work/viewer.err" || status=$?
end=$(now_ms)
[ "$status" -eq 2 ] || fail "a FIFO as the scene: exit status $status, not 2"
grep -q "fifo.qfa: is a FIFO, not a regular file" "$work/viewer.err" || fail "a FIFO as the scene: no cause given"
[ $((end - begin)) -le "$limit_ms" ] || fail "a FIFO as the scene took $((end - begin)) ms"
say "a FIFO as the scene: exit 2 with its cause after $((end - begin)) ms"

# 4. The display goes away under a running viewer (the server ends): it
# says so and exits 1 at once, with no abort in its clean-up.
"$quillfen" --scale 1 2>"$work/viewer.err" &
viewer_pid=$!
for _ in $(seq 500); do window_up && break; sleep 0.01; done
window_up || fail "no window came up within 5 s"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
status=0
for _ in $(seq 100); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.01; done
kill -0 "$viewer_pid" 2>/dev/null && fail "quillfen still runs 1 s after its display went away"
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" -eq 1 ] || fail "the display gone: exit status $status, not 1"
[ "$(cat "$work/viewer.err")" = "quillfen: the display went away" ] ||
  fail "the display gone: it said '$(cat "$work/viewer.err")'"
say "the display gone: 'the display went away', exit 1"
say "passed"
