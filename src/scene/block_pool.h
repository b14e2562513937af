// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <mutex>

// Blocks of one size for the scene's many small records: triangles, vertices
// and list nodes. A scene of a million triangles makes millions of them, and
// each frame walks them all; from the general heap they come interleaved,
// each kind among the others with the heap's own headers between, so a walk
// over one kind brings in a cache line for each record whatever its size.
// Here each kind lies in blocks of its own, back to back, in the order they
// were made, and a walk reads only its own bytes.
//
// Blocks given back are kept for the next records of the kind, never handed
// to the system again. Under the address sanitizer every block comes from the
// general heap, which checks each one.
class BlockPoolQF {
 public:
  BlockPoolQF(size_t size, size_t alignment);
  BlockPoolQF(const BlockPoolQF&) = delete;
  BlockPoolQF& operator=(const BlockPoolQF&) = delete;

  // A block of the pool's size; throws std::bad_alloc when memory runs out.
  void* Take();
  void Give(void* block);

  // Whether blocks come from the pool's own chunks (false under the address
  // sanitizer).
  static bool Pooled();

 private:
  std::mutex mutex_;
  size_t size_;
  size_t alignment_;
  void* free_ = nullptr;  // blocks given back, each holding the next one's address
  char* next_ = nullptr;  // the unused rest of the newest chunk
  char* end_ = nullptr;
};

// The pool of one kind of record, made on first use and never destroyed, so
// that records freed while the program ends still find it.
template <class T, size_t kSize = sizeof(T)>
BlockPoolQF& PoolOf() {
  static BlockPoolQF* pool = new BlockPoolQF(kSize, alignof(T));
  return *pool;
}
