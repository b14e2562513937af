// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "kit/kernel.h"

class BApplication;
class BWindow;

// The back end under the application and its windows: where windows are
// shown and where the application's thread waits for events.
//
// Two exist: the SDL display (a window on the desktop; sdl_display.cpp) and
// the headless one (no display; headless_display.cpp). A program links one of
// them, and that one provides CreateDefaultDisplay.
//
// Threads: the application's thread (the main thread) opens, shows and
// destroys windows and pumps; RequestPresent, HideWindow, RetitleWindow,
// SetWindowScale, SetWindowFullScreen, ShowOverlay and Wake may come from
// any thread.
//
// A display that cannot open a window tells it so (BWindow::InitFailed).
class PlatformDisplay {
 public:
  PlatformDisplay() = default;
  virtual ~PlatformDisplay() = default;
  PlatformDisplay(const PlatformDisplay&) = delete;
  PlatformDisplay& operator=(const PlatformDisplay&) = delete;

  // Null when the display works, otherwise why it does not, in a few words.
  virtual const char* InitError() const = 0;

  virtual void OpenWindow(BWindow* window) = 0;
  virtual void ShowWindow(BWindow* window) = 0;
  virtual void HideWindow(BWindow* window) = 0;
  virtual void DestroyWindow(BWindow* window) = 0;

  // The window's screen holds pixels drawn since it was last shown. Once the
  // display has shown them it calls window->FramePresented.
  virtual void RequestPresent(BWindow* window) = 0;

  // The window's title changed (BWindow::Title holds the new one).
  virtual void RetitleWindow(BWindow*) {}
  // Shows the window's screen at scale times its size, each pixel a square
  // of scale x scale (scale >= 1). A display that cannot does nothing.
  virtual void SetWindowScale(BWindow*, int) {}
  // The largest scale at which the window fits in two thirds of the
  // desktop: the scale a window starts with. 1 where there is no desktop.
  virtual int DefaultWindowScale(const BWindow*) { return 1; }
  // Fills the desktop with the window, or gives it back its size.
  virtual void SetWindowFullScreen(BWindow*, bool) {}
  // The window's overlay changed (BWindow::Overlay holds the new one, empty
  // for none): drawn over the window's picture on the desktop, never into
  // its screen.
  virtual void ShowOverlay(BWindow*) {}

  // Waits at most timeout microseconds for events, handles them (a window's
  // close box posts B_QUIT_REQUESTED to the window; keys, the mouse and
  // files dropped on it go to it as input messages) and shows the windows'
  // new pixels when their frame is due.
  virtual void Pump(BApplication* app, bigtime_t timeout) = 0;
  // Makes a Pump that is waiting return soon (a display whose waits are
  // short anyway may leave it to the timeout).
  virtual void Wake() = 0;
};

// The display of the back end that the program links.
std::unique_ptr<PlatformDisplay> CreateDefaultDisplay();
