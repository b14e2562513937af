// SPDX-License-Identifier: MIT
#include "platform/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler gPrevious = nullptr;
bool gInstalled = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return gPrevious != nullptr ? gPrevious(display, error) : 0;
}

}  // namespace

void PassOverEventsToGoneWindows() {
  if (gInstalled) return;
  gPrevious = XSetErrorHandler(OnXError);
  gInstalled = true;
}

void RestoreXErrorHandler() {
  if (!gInstalled) return;
  XSetErrorHandler(gPrevious);
  gPrevious = nullptr;
  gInstalled = false;
}
