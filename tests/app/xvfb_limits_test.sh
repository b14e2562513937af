#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer on a real X server (Xvfb) under limits on its address space
# (prlimit --as): under 2 GiB it runs and ends with 0 on SIGTERM; under
# smaller and smaller limits, down to where memory runs out for the program
# as a whole, each run either shows its window and ends with 0, or ends at
# once with a status of 1 or 2 and a message that names what failed (the
# window, its surface, a thread, the display, memory) - never a crash, a
# hang without a window, or the system's bare "Resource temporarily
# unavailable".
#
#   xvfb_limits_test.sh QUILLFEN ASSETS
#
# Exits 77 (skipped) when Xvfb, xdotool or prlimit is missing, except under
# CI.
set -euo pipefail

quillfen=$1 assets=$2
. "$(dirname "$0")/xvfb_common.sh"
xvfb_begin xvfb_limits_test 1280x1024 xdotool prlimit
cd "$assets"

# What a failure may say: what failed, and why.
named='^quillfen: (cannot start the window'"'"'s thread|cannot start the animation thread "QFAnimate"|cannot open the window|cannot make the window'"'"'s surface|cannot open display|out of memory)'

# Runs the demo under an address space of $1 bytes. Sets outcome to
# "window" (it showed its window and ended with 0 on SIGTERM), "failed"
# (it ended by itself as it should, its message in $message) or "unloadable"
# (the system could not load the program at all).
run_under() {
  local limit=$1 status=0
  prlimit --as="$limit" "$quillfen" --scale 1 2>"$work/viewer.err" &
  viewer_pid=$!
  outcome=""
  for _ in $(seq 500); do
    if xdotool search --onlyvisible --pid "$viewer_pid" >/dev/null 2>&1; then
      outcome=window
      break
    fi
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.01
  done
  if [ "$outcome" = window ]; then
    kill -TERM "$viewer_pid"
    wait "$viewer_pid" || status=$?
    viewer_pid=""
    [ "$status" -eq 0 ] || fail "under $limit bytes: exit status $status after SIGTERM"
    return
  fi
  kill -0 "$viewer_pid" 2>/dev/null && fail "under $limit bytes: no window after 5 s, and it runs on"
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  # Notes may come first (a background that could not be decoded is shown
  # plain); the last line is the failure.
  message=$(tail -1 "$work/viewer.err")
  if [ "$status" -eq 127 ] && grep -q "error while loading shared libraries" "$work/viewer.err"; then
    outcome=unloadable
    return
  fi
  [ "$status" -eq 1 ] || [ "$status" -eq 2 ] || fail "under $limit bytes: exit status $status"
  [[ "$message" =~ $named ]] || fail "under $limit bytes: the message names nothing that failed: $message"
  [ "$(wc -l <"$work/viewer.err")" -le 3 ] || fail "under $limit bytes: more than a note and the message"
  outcome=failed
}

run_under $((2 << 30))
[ "$outcome" = window ] || fail "under 2 GiB the viewer did not run: $message"
say "under 2 GiB: the window, exit 0 on SIGTERM"

# Down in steps until memory runs out for the program as a whole (below
# that the system cannot load it, or its libraries cannot set themselves up
# before it starts): the limits at which each part fails differ from
# machine to machine, the rule does not.
declare -A seen
limit=$((96 << 20))
while [ "$limit" -gt $((4 << 20)) ]; do
  run_under "$limit"
  [ "$outcome" = unloadable ] && break
  if [ "$outcome" = failed ]; then
    key=$(cut -d: -f1-2 <<<"$message")
    if [ -z "${seen[$key]:-}" ]; then
      seen[$key]=1
      say "under $((limit >> 20)) MiB: $message"
    fi
    [[ "$message" == "quillfen: out of memory"* ]] && break
  fi
  limit=$((limit - (2 << 20)))
done
[ ${#seen[@]} -gt 0 ] || fail "no limit made the viewer fail: the limits prove nothing"
printf '%s\n' "${!seen[@]}" | grep -q "thread" || fail "no limit stopped a thread from starting: the limits prove nothing"
say "passed"
