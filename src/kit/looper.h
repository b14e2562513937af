// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "kit/kernel.h"
#include "kit/locker.h"
#include "kit/message.h"

// A message queue with a lock. The thread that serves the queue holds the
// lock while it runs a hook; other threads take the lock to work with what
// the looper owns. See BLocker for what a failed Lock means.
class BLooper {
 public:
  explicit BLooper(const char* name);
  virtual ~BLooper();
  BLooper(const BLooper&) = delete;
  BLooper& operator=(const BLooper&) = delete;

  virtual bool Lock() { return locker_.Lock(); }
  virtual void Unlock() { locker_.Unlock(); }
  bool IsLocked() const { return locker_.IsLocked(); }
  int32_t CountLocks() const { return locker_.CountLocks(); }

  // Queues a message for the looper's thread; callable from any thread.
  status_t PostMessage(uint32_t what);
  status_t PostMessage(BMessage* message);

  virtual void MessageReceived(BMessage* message);
  // Asked before the looper quits on B_QUIT_REQUESTED; true lets it quit.
  virtual bool QuitRequested();

  const char* Name() const { return name_.c_str(); }

 protected:
  // The next queued message: waits at most timeout microseconds (a negative
  // timeout waits for as long as it takes). False when none came.
  bool NextMessage(BMessage* message, bigtime_t timeout);
  // Runs on the posting thread after a message was queued.
  virtual void MessagePosted() {}
  BLocker& Locker() { return locker_; }
  const BLocker& Locker() const { return locker_; }

 private:
  std::string name_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<BMessage> queue_;
  BLocker locker_;
};
