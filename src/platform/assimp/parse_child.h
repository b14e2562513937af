// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <string>

// The library's parse runs in a child process of its own, so that nothing
// it does can end the import unannounced: a fault or an abort inside the
// library ends the child, and the import says so. The child writes its
// result to a pipe; the caller's process reads it, shows progress and
// watches for a request to stop, which ends the child at once.

struct ParseWatch {
  std::string label;      // the progress line's start: "qf import: FILE: reading"
  bool progress = false;  // show the progress line on standard error
  double seconds = 0;     // the child is ended past this long; 0 for no limit
};

struct ParseOutcome {
  enum End { kDone, kInterrupted, kTimedOut, kStackRanOut, kCrashed, kFailed } end = kFailed;
  std::string bytes;   // what the child wrote, when done
  std::string reason;  // how it ended otherwise: "SIGSEGV: Segmentation fault", a system error
};

// Runs work in a child process: it writes its result to the descriptor it
// is given, and may store its share done (0..1) in *percent. The caller
// shows "LABEL: N%" (or the seconds so far while no share is known) from
// half a second on, and ends the child when the program is asked to stop
// or the time limit passes.
ParseOutcome RunParseChild(const std::function<void(int fd, std::atomic<float>* percent)>& work,
                           const ParseWatch& watch);
