// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

// The library's parse runs in a child process of its own, so that nothing
// it does can end the import unannounced: a fault or an abort inside the
// library ends the child, and the import says so. The child is made at the
// first parse and serves one request at a time through a pipe; a program
// that parses many models (the fuzzer) may keep it, to pay for the process
// only when one ended; the caller's process shows progress meanwhile and watches
// for a request to stop, which ends the child at once.

struct ParseWatchQF {
  std::string label;      // the progress line's start: "qf import: FILE: reading"
  bool progress = false;  // show the progress line on standard error
  double seconds = 0;     // the child is ended past this long; 0 for no limit
  bool keep = false;      // the child waits for the next request, rather than ending with its answer
};

struct ParseOutcomeQF {
  enum End { kDone, kInterrupted, kTimedOut, kStackRanOut, kCrashed, kFailed } end = kFailed;
  std::string bytes;   // the child's answer, when done
  std::string reason;  // how it ended otherwise: "SIGSEGV: Segmentation fault", a system error
};

// What the child does with each request: its answer, and its share done
// (0..1) stored in *percent as it goes.
using ParseServe = std::function<std::string(std::string_view request, std::atomic<float>* percent)>;

// Hands the request to the child (made first, on the parse's stack, when
// there is none) and waits for its answer, showing "LABEL: N%" (or the
// seconds so far while no share is known) from half a second on. The child
// is ended when the program is asked to stop or the time limit passes.
// Every call must give the same serve: the child keeps the one it was made
// with.
ParseOutcomeQF RunParseChild(const std::string& request, const ParseServe& serve, const ParseWatchQF& watch);
