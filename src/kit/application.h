// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/display.h"
#include "kit/looper.h"

class BWindow;

// The application: its message loop runs on the thread that calls Run (the
// main thread), which also serves the display. One exists at a time; it is
// be_app.
//
// Run returns once the application quits: on B_QUIT_REQUESTED (posted by a
// window, by Quit, or on SIGINT or SIGTERM) that QuitRequested allows. It
// then closes every window, waits for their threads and deletes them.
class BApplication : public BLooper {
 public:
  // On the display given: CreateDefaultDisplay() for the one of the back
  // end the program links.
  BApplication(const char* signature, std::unique_ptr<PlatformDisplay> display);
  ~BApplication() override;

  // B_OK, or B_ERROR when the display cannot be used; InitError says why.
  status_t InitCheck() const { return display_->InitError() == nullptr ? B_OK : B_ERROR; }
  const char* InitError() const { return display_->InitError(); }

  void Run();
  void Quit() { PostMessage(B_QUIT_REQUESTED); }

  const char* Signature() const { return signature_.c_str(); }
  PlatformDisplay* Display() { return display_.get(); }

  // Windows register themselves as they are made and deleted.
  void AddWindow(BWindow* window);
  void RemoveWindow(BWindow* window);
  std::vector<BWindow*> Windows();

 protected:
  void MessagePosted() override;

 private:
  void CloseWindows();

  std::string signature_;
  std::unique_ptr<PlatformDisplay> display_;
  std::mutex windowsMutex_;
  std::vector<BWindow*> windows_;
  bool quitting_ = false;
};

extern BApplication* be_app;
