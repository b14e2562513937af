// SPDX-License-Identifier: MIT
#pragma once

// Counts every allocation of the program through a replaced global
// operator new. Include it in exactly one file of a test binary; the
// sanitizers keep their own allocator, so such binaries are left out of the
// sanitizer builds.

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline std::atomic<long> count{0};
}  // namespace allocation_counter

inline long Allocations() {
  return allocation_counter::count.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
  allocation_counter::count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
