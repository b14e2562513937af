// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "app/animated_view.h"

// The viewer's keys and mouse, one table: the window acts on it and
// --list-bindings, --help and the README print it.
namespace bindings {

// What a key press asks for.
struct Action {
  bool quit = false;
  int scale = 0;            // 1..4: the window's scale
  bool help = false;        // show or hide the keys over the picture
  bool fullScreen = false;  // into or out of full screen
  ViewQF::Requests requests;
};

// The action of a B_KEY_DOWN's key (its character or a code of
// kit/message.h); nothing for a key that is not bound. Right steps while
// paused and rotates while the scene turns.
Action ForKey(int32_t key, bool paused);

// Degrees the turning lattices turn per pixel the pointer is dragged.
inline constexpr int kDegreesPerPixel = 1;
// Degrees per press of an arrow key.
inline constexpr int kDegreesPerKey = 5;

// The table as text, one binding to a line: "  Space        pause or resume".
std::string Listing();
// What H, F1 or ? shows over the picture: a heading, then the table.
std::string HelpText();

}  // namespace bindings
