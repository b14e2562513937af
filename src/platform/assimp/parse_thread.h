// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

// The library's parse descends one call a level into what it reads; it runs
// on a thread of its own with a large stack of a fixed size below which a
// guard region lies, so that running out of it is told from any other
// fault.

// The parse's stack: the deepest node chains a model file within the size
// limit can make still fit it several times over.
inline constexpr int64_t kParseStackBytes = int64_t{256} << 20;
// Below the stack, never mapped: a frame that runs past the stack faults
// here.
inline constexpr int64_t kParseGuardBytes = int64_t{1} << 20;
// The exit status of a process whose parse ran out of its stack.
inline constexpr int kStackRanOutStatus = 99;

// Runs work on the parse's thread and waits for it. A fault in the guard
// region ends the process with kStackRanOutStatus: it is meant for the
// process that does nothing but parse (parse_child.h). When no such thread
// can be had, work runs on the caller's own stack.
void RunOnParseStack(const std::function<void()>& work);
