// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A lock that its holder may take again (each Lock needs its Unlock), and
// that can be closed: once closed, a Lock that would have to wait, or that
// comes later from another thread, gives up and returns false. A window
// closes its lock as it starts to close, so that no thread waiting for the
// window can hold up the close.
//
// Threads that wait are served in the order they came. A thread that
// unlocks and locks again at once (the animation thread, turn after turn)
// then cannot keep out one that waits (the window's thread with a key): it
// queues behind it.
class BLocker {
 public:
  BLocker() = default;
  BLocker(const BLocker&) = delete;
  BLocker& operator=(const BLocker&) = delete;

  // Waits for the lock; true once the calling thread holds it.
  bool Lock();
  void Unlock();
  bool IsLocked() const;       // by the calling thread
  int32_t CountLocks() const;  // the calling thread's nesting depth, 0 if it does not hold it

  // From now on, threads other than the holder get false from Lock.
  void Close();
  bool IsClosed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int32_t count_ = 0;
  bool closed_ = false;
  uint64_t nextTicket_ = 0;  // handed to each Lock that has to take the lock
  uint64_t serving_ = 0;     // the ticket that may take it next
};
