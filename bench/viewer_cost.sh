#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the viewer's window costs the machine: the demo in quillfen on a
# virtual X server (Xvfb, no GPU), at window scales 1 and 3. For each scale
# it waits for the window, lets it settle, then reads /proc over a span of
# seconds: the CPU time of every thread of the process together (as a share
# of one core), the resident memory at the end and at its peak, and the
# thread count.
#
#   bench/viewer_cost.sh [QUILLFEN] [SECONDS] [SCALES...]
#
# QUILLFEN defaults to build/default/src/app/quillfen, SECONDS to 10, the
# scales to 1 3. Prints one line a scale:
#   scale 1: 1.2 % of a core (all threads), 31.4 MB resident (peak 31.9 MB), 3 threads
set -euo pipefail
cd "$(dirname "$0")/.."

quillfen=$(realpath "${1:-build/default/src/app/quillfen}")
seconds=${2:-10}
shift $(($# > 2 ? 2 : $#))
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 3)
assets=$PWD/assets
# The time before measuring: the window maps, the first frames are drawn.
settle=2

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "viewer_cost: $tool is not installed (scripts/bootstrap installs it)" >&2
    exit 1
  }
done
[ -x "$quillfen" ] || {
  echo "viewer_cost: $quillfen: no such program (build the default preset first)" >&2
  exit 1
}

work=$(mktemp -d)
xvfb_pid="" viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || {
  echo "viewer_cost: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
}
export DISPLAY=":$(cat "$work/display")"

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of the whole process (every thread), in clock ticks. The
# command name may hold spaces: the fields are counted after its ')'.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
status_field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

cd "$assets"
for scale in "${scales[@]}"; do
  "$quillfen" --scale "$scale" >"$work/viewer.log" 2>&1 &
  viewer_pid=$!
  for _ in $(seq 200); do
    xdotool search --onlyvisible --pid "$viewer_pid" >/dev/null 2>&1 && break
    kill -0 "$viewer_pid" 2>/dev/null || {
      echo "viewer_cost: quillfen ended at once: $(cat "$work/viewer.log")" >&2
      exit 1
    }
    sleep 0.05
  done
  sleep "$settle"
  before=$(cpu_ticks "$viewer_pid")
  begin=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks "$viewer_pid")
  end=$(date +%s.%N)
  rss=$(status_field "$viewer_pid" VmRSS)
  peak=$(status_field "$viewer_pid" VmHWM)
  threads=$(status_field "$viewer_pid" Threads)
  kill "$viewer_pid"
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
  awk -v s="$scale" -v t=$((after - before)) -v hz="$ticks_per_second" -v b="$begin" -v e="$end" \
    -v rss="$rss" -v peak="$peak" -v threads="$threads" 'BEGIN {
      printf "scale %s: %.1f %% of a core (all threads), %.1f MB resident (peak %.1f MB), %d threads\n",
             s, 100 * t / hz / (e - b), rss / 1024, peak / 1024, threads
    }'
done
