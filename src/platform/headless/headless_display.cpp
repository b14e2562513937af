// SPDX-License-Identifier: MIT
#include "platform/headless/headless_display.h"

#include <chrono>

#include "kit/window.h"

// Reports a requested frame as presented at once, and lets Pump sleep until Wake or its timeout.
void HeadlessDisplayQF::RequestPresent(BWindow* window) {
  window->FramePresented(window->RequestedFrames());
}

void HeadlessDisplayQF::Pump(BApplication*, bigtime_t timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag remembers a Wake that came before this wait, which then returns at once.
  woken_.wait_for(lock, std::chrono::microseconds(timeout), [this] { return wake_; });
  wake_ = false;
}

void HeadlessDisplayQF::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
  }
  woken_.notify_one();
}

std::unique_ptr<PlatformDisplay> CreateDefaultDisplay() {
  return std::make_unique<HeadlessDisplayQF>();
}
