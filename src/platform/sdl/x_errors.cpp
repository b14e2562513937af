// SPDX-License-Identifier: MIT
#include "platform/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Two process-wide Xlib handlers: one drops a single kind of protocol error and passes the rest to
// the handler it replaced, the other ends the process when the connection is lost.
XErrorHandler gPrevious = nullptr;
bool gInstalled = false;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return gPrevious != nullptr ? gPrevious(display, error) : 0;
}

int OnLostDisplay(Display*) {
  const char* words[] = {program_invocation_short_name, ": the display went away\n"};
  for (const char* w : words) {
    for (size_t left = std::strlen(w); left > 0;) {
      const ssize_t written = write(STDERR_FILENO, w, left);
      // A short write is carried on from where it stopped; a failed one gives up on that string.
      if (written <= 0) break;
      w += written;
      left -= static_cast<size_t>(written);
    }
  }
  _exit(1);
}

}  // namespace

void EndOnLostDisplay() {
  XSetIOErrorHandler(OnLostDisplay);
}

void PassOverEventsToGoneWindows() {
  // A second install would save OnXError as its own predecessor, which would then call itself
  // without end.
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
