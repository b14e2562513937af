// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <mutex>

#include "kit/display.h"

// The display of a machine without one. Windows have their screens (tests and
// `qf render` read them) but nothing shows them, and a frame counts as shown
// the moment it is asked for: drawing is not paced.
class HeadlessDisplayQF : public PlatformDisplay {
 public:
  const char* InitError() const override { return nullptr; }
  void OpenWindow(BWindow*) override {}
  void ShowWindow(BWindow*) override {}
  void HideWindow(BWindow*) override {}
  void DestroyWindow(BWindow*) override {}
  void RequestPresent(BWindow* window) override;
  void Pump(BApplication* app, bigtime_t timeout) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};
