// SPDX-License-Identifier: MIT
#include "kit/application.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#include "io/interrupt.h"
#include "kit/window.h"

BApplication* be_app = nullptr;

namespace {

// How long Run's thread waits for the display at most before it looks at its
// own queue and at the signals again.
constexpr bigtime_t kPumpTimeout = 10000;

// Atomics, not volatile flags: the handler runs on whichever thread the
// signal lands on (the animation thread as well as the main one), and a
// lock-free atomic is safe both in a handler and between threads.
std::atomic<int> gQuitSignal{0};  // Run has still to answer it
std::atomic<int> gSignalled{0};   // one came in this application's life
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) {
  // A second one, while the first is still being answered (by work that does
  // not look at it, such as a call into a library), ends the process as the
  // signal would have without this handler.
  if (gSignalled != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  gSignalled = 1;
  gQuitSignal = 1;
  // A load or a frame in progress looks at this and stops.
  io::RequestInterrupt();
}

// SIGINT, SIGTERM and SIGHUP ask the application to quit, for the whole life of the
// application object: a signal that comes before Run (while the window and
// its threads start) is kept, and Run quits at once. A second signal ends
// the process at once.
struct sigaction gOldInterrupt {};
struct sigaction gOldTerminate {};
struct sigaction gOldHangUp {};

void CatchQuitSignals() {
  gQuitSignal = 0;
  gSignalled = 0;
  io::ClearInterrupt();  // a request to an earlier application is not one to this
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gOldInterrupt);
  sigaction(SIGTERM, &action, &gOldTerminate);
  sigaction(SIGHUP, &action, &gOldHangUp);
}

void ReleaseQuitSignals() {
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGTERM, &gOldTerminate, nullptr);
  sigaction(SIGHUP, &gOldHangUp, nullptr);
}

}  // namespace

BApplication::BApplication(const char* signature, std::unique_ptr<PlatformDisplay> display)
    : BLooper("application"),
      signature_(signature != nullptr ? signature : ""),
      display_(std::move(display)) {
  be_app = this;
  CatchQuitSignals();
}

BApplication::~BApplication() {
  CloseWindows();
  ReleaseQuitSignals();
  if (be_app == this) be_app = nullptr;
}

void BApplication::Run() {
  quitting_ = false;
  while (!quitting_) {
    display_->Pump(this, kPumpTimeout);
    if (gQuitSignal != 0) {
      gQuitSignal = 0;
      PostMessage(B_QUIT_REQUESTED);
    }
    BMessage message;
    while (!quitting_ && NextMessage(&message, 0)) {
      if (!Lock()) continue;
      if (message.what == B_QUIT_REQUESTED) {
        quitting_ = QuitRequested();
      } else {
        MessageReceived(&message);
      }
      Unlock();
    }
  }
  CloseWindows();
}

// Closes every window, waits for their threads and deletes them. Drawing
// into a screen stops waiting for frames first: nothing presents any more.
void BApplication::CloseWindows() {
  const std::vector<BWindow*> windows = Windows();
  for (BWindow* window : windows) {
    window->StopPacing();
    window->Quit();
  }
  for (BWindow* window : windows) window->WaitForThread();
  for (BWindow* window : windows) delete window;
}

void BApplication::AddWindow(BWindow* window) {
  const std::lock_guard<std::mutex> lock(windowsMutex_);
  windows_.push_back(window);
}

void BApplication::RemoveWindow(BWindow* window) {
  const std::lock_guard<std::mutex> lock(windowsMutex_);
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

std::vector<BWindow*> BApplication::Windows() {
  const std::lock_guard<std::mutex> lock(windowsMutex_);
  return windows_;
}

void BApplication::MessagePosted() {
  if (display_ != nullptr) display_->Wake();
}
