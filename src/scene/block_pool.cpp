// SPDX-License-Identifier: MIT
#include "scene/block_pool.h"

#include <cstring>
#include <new>

namespace {

// Chunks are taken from the heap this large: big enough that their own
// headers do not count, small enough that a small scene wastes little.
constexpr size_t kChunkBytes = size_t{1} << 16;
constexpr size_t kLine = 64;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

}  // namespace

// A free block holds the address of the next one, copied in and out as
// bytes: it must be that large, and need not be aligned for it.
BlockPoolQF::BlockPoolQF(size_t size, size_t alignment)
    : size_(size < sizeof(void*) ? sizeof(void*) : size), alignment_(alignment) {
  size_ = (size_ + alignment_ - 1) / alignment_ * alignment_;
}

bool BlockPoolQF::Pooled() {
  return kPooled;
}

void* BlockPoolQF::Take() {
  if (!kPooled) return ::operator new (size_, std::align_val_t{alignment_});
  const std::lock_guard<std::mutex> lock(mutex_);
  if (free_ != nullptr) {
    void* block = free_;
    std::memcpy(&free_, block, sizeof free_);
    return block;
  }
  if (next_ == nullptr || static_cast<size_t>(end_ - next_) < size_) {
    const size_t bytes = kChunkBytes < size_ ? size_ : kChunkBytes;
    // Chunks start on a cache line, so a record as large as a line or more
    // starts on one when its size is a whole number of lines.
    next_ =
        static_cast<char*>(::operator new (bytes, std::align_val_t{alignment_ > kLine ? alignment_ : kLine}));
    end_ = next_ + bytes;
  }
  void* block = next_;
  next_ += size_;
  return block;
}

void BlockPoolQF::Give(void* block) {
  if (block == nullptr) return;
  if (!kPooled) {
    ::operator delete (block, std::align_val_t{alignment_});
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(block, &free_, sizeof free_);
  free_ = block;
}
