// SPDX-License-Identifier: MIT
#include "io/interrupt.h"

#include <atomic>

namespace io {

namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestInterrupt() {
  gInterrupted.store(true, std::memory_order_relaxed);
}

bool InterruptRequested() {
  return gInterrupted.load(std::memory_order_relaxed);
}

void ClearInterrupt() {
  gInterrupted.store(false, std::memory_order_relaxed);
}

}  // namespace io
