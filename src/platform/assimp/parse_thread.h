// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The library's parse runs where neither its recursion nor its time can end
// the program unannounced: on a thread of its own with a large stack of a
// fixed size below which a guard region lies, watched by the caller's thread
// for a request to stop and for progress to show.

// The parse's stack: the deepest node chains a model file within the size
// limit can make still fit it several times over.
inline constexpr int64_t kParseStackBytes = int64_t{256} << 20;
// Below the stack, never mapped: a frame that runs past the stack faults
// here, and the fault is told from any other.
inline constexpr int64_t kParseGuardBytes = int64_t{1} << 20;

struct ParseWatch {
  std::string label;         // the progress line's start: "qf import: reading FILE"
  bool progress = false;     // show the progress line on standard error
  std::string stackMessage;  // written to standard error, whole, when the stack runs out
};

enum class ParseEnd { kDone, kInterrupted };

// Runs work on the parse's thread and waits for it, showing "LABEL: N%"
// (the share that work stores in *percent, or the seconds so far while it
// stores none) from half a second on. When the stack runs out, the fault
// is caught on a stack of its own: the message is written and the process
// ends with status 2, as nothing has been written yet. kInterrupted when
// the program is asked to stop first: the work is then left running, and
// the caller must end the process without waiting for it (std::_Exit).
ParseEnd RunParse(const std::function<void(std::atomic<float>* percent)>& work, const ParseWatch& watch);
