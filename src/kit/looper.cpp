// SPDX-License-Identifier: MIT
#include "kit/looper.h"

#include <chrono>

BLooper::BLooper(const char* name) : name_(name != nullptr ? name : "") {}

BLooper::~BLooper() = default;

status_t BLooper::PostMessage(uint32_t what) {
  BMessage message(what);
  return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message) {
  if (message == nullptr) return B_BAD_VALUE;
  // All of it under the queue's lock: once the looper's thread can take the
  // message, the poster touches the looper no more (the message may be the
  // one that makes the looper go away).
  const std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(*message);
  queued_.notify_one();
  MessagePosted();
  return B_OK;
}

void BLooper::MessageReceived(BMessage*) {}

bool BLooper::QuitRequested() {
  return true;
}

bool BLooper::NextMessage(BMessage* message, bigtime_t timeout) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  const auto ready = [this] { return !queue_.empty(); };
  if (timeout < 0) {
    queued_.wait(lock, ready);
  } else if (!queued_.wait_for(lock, std::chrono::microseconds(timeout), ready)) {
    return false;
  }
  *message = queue_.front();
  queue_.pop_front();
  return true;
}
