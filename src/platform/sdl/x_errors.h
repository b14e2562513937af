// SPDX-License-Identifier: MIT
#pragma once

// X answers an event sent to a window that no longer exists with an error,
// and Xlib's default answer to any error is to end the program. SDL sends
// such events in the normal course: the event with which it wakes its own
// wait for events (sent on a connection of its own, so that X may see it
// only after the main connection has destroyed the window that is closing),
// and its replies to a drag whose source has gone away. These few errors
// are passed over; every other X error is handled as before.
//
// Installs the handler for the whole process (X's handler is one for all
// connections), before SDL starts: SDL keeps the handler it finds and puts
// it back as it quits, which is when such an error is read. The other one
// puts back what was there. Without an X display the handler is never
// called.
void PassOverEventsToGoneWindows();
void RestoreXErrorHandler();

// When the connection to the X server is lost (the server ends, the
// session closes), Xlib prints its notice and calls exit(), whose clean-up
// meets the viewer's threads still running and aborts. The program ends
// here instead, at once, with "PROGRAM: the display went away" (PROGRAM
// the name it was started by) and status 1: every file it writes is put
// in place whole or not at all, so nothing is lost by skipping the
// clean-up. Installed after SDL starts, over the handler SDL may have set.
void EndOnLostDisplay();
