// SPDX-License-Identifier: MIT
#include "kit/locker.h"

bool BLocker::Lock() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  // The holder goes in again without a ticket, even after Close; queued behind itself it would
  // wait forever.
  if (count_ > 0 && owner_ == self) {
    ++count_;
    return true;
  }
  const uint64_t ticket = nextTicket_++;
  // With ticket 0 holding, serving_ is 1: of waiters 1 and 2, only 1 can go next.
  released_.wait(lock, [this, ticket] { return closed_ || (count_ == 0 && serving_ == ticket); });
  if (closed_) return false;
  ++serving_;
  owner_ = self;
  count_ = 1;
  return true;
}

void BLocker::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--count_ == 0) {
    owner_ = std::thread::id();
    // Wakes all, because only the waiter whose ticket is served may go on and notify_one could
    // pick another.
    released_.notify_all();
  }
}

bool BLocker::IsLocked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_ > 0 && owner_ == std::this_thread::get_id();
}

int32_t BLocker::CountLocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_ > 0 && owner_ == std::this_thread::get_id() ? count_ : 0;
}

void BLocker::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  released_.notify_all();
}

bool BLocker::IsClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}
