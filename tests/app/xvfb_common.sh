# SPDX-License-Identifier: MIT
# What the Xvfb end-to-end tests share. A test sources this file and calls
#
#   xvfb_begin NAME WIDTHxHEIGHT [TOOL...]
#
# which checks that Xvfb and the tools are installed (a missing one skips
# the test with 77, or fails it under CI, whose bootstrap installs them),
# makes the folder $work (removed at the end), defines fail and say, starts
# a virtual X server of that size on a display of its own and exports
# DISPLAY. The test sets viewer_pid (and wm_pid) for the end to stop them.

xvfb_begin() {
  xvfb_name=$1
  local geometry=$2 tool
  shift 2
  for tool in Xvfb "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      if [ "${CI:-}" = true ]; then
        echo "$xvfb_name: FAILED: $tool is not installed" >&2
        exit 1
      fi
      echo "$xvfb_name: $tool is not installed; skipped"
      exit 77
    fi
  done
  # Under the sanitizers, leaks are not looked for here: SDL's own libraries
  # (D-Bus, and the X libraries it loads and unloads itself) keep
  # allocations to the end. The view's and the window's objects are checked
  # for leaks by the headless view and thread tests.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  work=$(mktemp -d)
  xvfb_pid="" wm_pid="" viewer_pid=""
  trap xvfb_end EXIT
  # A display number of its own: Xvfb picks a free one and writes it.
  # -noreset: without it the server resets each time its last client leaves,
  # and a viewer started during the reset finds no display.
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
}

xvfb_end() {
  [ -n "$viewer_pid" ] && kill -KILL "$viewer_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "$xvfb_name: FAILED: $*" >&2
  local log
  for log in "$work/viewer.err" "$work/viewer.log"; do
    [ -f "$log" ] && sed 's/^/  viewer: /' "$log" >&2
  done
  exit 1
}

say() { echo "$xvfb_name: $*"; }

# Sets window to the viewer's visible window, waiting up to 5 s for it;
# fails when the viewer ends first or no window appears.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$viewer_pid" 2>/dev/null || fail "quillfen ended at once"
    sleep 0.05
  done
  fail "no window of quillfen appeared"
}

# Fails unless the viewer ends within a second of HOW, with 0.
expect_exit() {
  local how=$1 status=0
  for _ in $(seq 100); do
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -0 "$viewer_pid" 2>/dev/null && fail "quillfen still runs 1 s after $how"
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  [ "$status" -eq 0 ] || fail "quillfen exited $status after $how"
}

# Presses Q in $window and only presses it: the window must be gone before
# a release could reach it.
quit_on_q() {
  xdotool keydown --window "$window" q
  expect_exit Q
}
