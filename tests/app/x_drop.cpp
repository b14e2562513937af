// SPDX-License-Identifier: MIT
// x_drop WINDOW FILE...: drops files on an X window as a file manager does,
// by the drag-and-drop protocol of X (XDND): enter, position, drop, then
// the list of files (text/uri-list) handed over when the window asks for
// it. Exits 0 once the window has said it is finished, 1 otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How long the window may take to answer each step.
constexpr auto kAnswerTime = std::chrono::seconds(5);
// The protocol's version this tool speaks.
constexpr long kVersion = 5;

// Acts as the source side of one drag and drop. main prepares the whole file list first, takes
// ownership of the drag selection with a window of its own, and sends enter and position. The rest
// is driven by the target's replies in the event loop: a status releases the drop, a selection
// request is answered with the list, and a finished message ends the run. The atoms are looked up
// once per connection, so the display must be open before they are built.
struct Atoms {
  Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        actionCopy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)) {}
};

void Send(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  // With format 32 Xlib takes each item as a long, even where a long has 64 bits.
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  // Sending only queues the event; without the flush it could stay in Xlib's buffer while the tool
  // waits for an answer.
  XFlush(display);
}

// The next event, or false when none comes in time.
bool NextEvent(Display* display, XEvent* event) {
  // One fixed deadline for the whole wait, so a wakeup that brings no complete event does not
  // extend it.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  // Xlib's own queue is checked before the socket: an event already read into it would not wake
  // poll.
  while (XPending(display) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, event);
  return true;
}

std::string FileUri(const char* path) {
  char* full = realpath(path, nullptr);
  std::string uri = "file://";
  for (const char* c = full != nullptr ? full : path; *c != '\0'; ++c) {
    // isalnum is undefined for negative values, which a plain char above 127 can be.
    const auto byte = static_cast<unsigned char>(*c);
    if (std::isalnum(byte) != 0 || std::strchr("/-_.~", byte) != nullptr) {
      uri += *c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  std::free(full);
  return uri + "\r\n";
}

int Fail(const char* why) {
  std::fprintf(stderr, "x_drop: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x_drop WINDOW FILE...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  const Atoms atoms(display);
  // Base 0 accepts the window id in decimal or as hex with 0x.
  const Window target = std::strtoul(argv[1], nullptr, 0);
  std::string uris;
  for (int i = 2; i < argc; ++i) uris += FileUri(argv[i]);

  // The window must take drops.
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  // The call also succeeds when the property does not exist, so the item count has to be tested
  // too.
  if (XGetWindowProperty(display, target, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &items, &after,
                         &value) != Success ||
      items == 0) {
    return Fail("the window takes no drops (no XdndAware)");
  }
  XFree(value);

  // Never mapped; it exists to own the selection and to be the address the target replies to.
  const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

  int x = 0, y = 0;
  Window child = 0;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, target, &attributes);
  // The protocol wants root coordinates, packed as x in the high 16 bits and y in the low. A 480 x
  // 360 window at (100, 100) gives its middle, (340, 280).
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  const auto self = static_cast<long>(source);
  // The version goes in the top byte. The low bit stays 0, which says that the types are listed in
  // the message itself.
  Send(display, target, atoms.enter, {self, kVersion << 24, static_cast<long>(atoms.uriList), 0, 0});
  Send(display, target, atoms.position,
       {self, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atoms.actionCopy)});
  bool dropped = false;
  XEvent event;
  while (NextEvent(display, &event)) {
    // A target may send several statuses; only the first may trigger the drop.
    if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
      if ((event.xclient.data.l[1] & 1) == 0) return Fail("the window does not accept the files");
      Send(display, target, atoms.drop, {self, 0, CurrentTime, 0, 0});
      dropped = true;
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent answer{};
      answer.xselection.type = SelectionNotify;
      answer.xselection.requestor = request.requestor;
      answer.xselection.selection = request.selection;
      answer.xselection.target = request.target;
      answer.xselection.time = request.time;
      // None tells the requestor that the conversion was refused, and stays so for any type but
      // the URI list.
      answer.xselection.property = None;
      if (request.target == atoms.uriList) {
        // The data must be in the requestor's property before the notify event announces it.
        XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
        answer.xselection.property = request.property;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &answer);
      XFlush(display);
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  // Reached only when a wait runs out; the flag tells which answer was missing.
  return Fail(dropped ? "the window did not finish the drop" : "the window did not answer the position");
}
