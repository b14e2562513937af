// SPDX-License-Identifier: MIT
#pragma once

namespace io {

// Set when the program is asked to quit (SIGINT, SIGTERM, SIGHUP), so that
// long work - a load, a run of frames, a blocking read - stops soon after
// and the program can end in an orderly way. Safe to set from a signal
// handler and to read from any thread.
void RequestInterrupt();
bool InterruptRequested();
void ClearInterrupt();

}  // namespace io
