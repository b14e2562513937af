// SPDX-License-Identifier: MIT
#include "app/bindings.h"

#include <cstdio>

#include "kit/message.h"

namespace bindings {

namespace {

// One row of the help text. ForKey doesn't read these rows, so a changed key has to be changed
// both there and in the table.
struct Binding {
  const char* keys;
  const char* does;
};

constexpr Binding kBindings[] = {
    {"Space", "pause or resume"},
    {"Right, .", "one turn while paused (Right turns 5 degrees while running)"},
    {"arrow keys", "rotate the turning lattices (5 degrees a press)"},
    {"drag", "rotate the turning lattices"},
    {"wheel, +, -", "zoom in and out"},
    {"0", "back to the start: angles, zoom and turn count"},
    {"1 2 3 4", "window scale 1x to 4x"},
    {"S", "save a screenshot quillfen-TURN.png in the current folder"},
    {"C", "print the qf render command that draws the frame shown"},
    {"R", "reload the scene from its file"},
    {"F", "frames per second and triangle count in the title"},
    {"H, F1, ?", "show or hide these keys over the picture"},
    {"F11", "full screen, at the largest whole scale that fits"},
    {"drop a file", "open that scene in the window, as quillfen FILE does"},
    {"Q, Escape", "quit (as does the close box)"},
};

}  // namespace

// Translates a key without acting on it; WindQF::MessageReceived carries out the result. A key
// with no case returns the Action as constructed.
Action ForKey(int32_t key, bool paused) {
  Action action;
  ViewQF::Requests& r = action.requests;
  switch (key) {
    case B_SPACE:
      r.togglePause = true;
      break;
    case B_RIGHT_ARROW:
      // The only key whose meaning depends on the pause; '.' asks for a step either way.
      if (paused) {
        r.steps = 1;
      } else {
        r.rotateY = kDegreesPerKey;
      }
      break;
    case '.':
      r.steps = 1;
      break;
    case B_LEFT_ARROW:
      // The signs match the mouse: Right and a drag to the right raise rotateY, Up and a drag
      // upward raise rotateX.
      r.rotateY = -kDegreesPerKey;
      break;
    case B_UP_ARROW:
      r.rotateX = kDegreesPerKey;
      break;
    case B_DOWN_ARROW:
      r.rotateX = -kDegreesPerKey;
      break;
    case '+':
    // On a US keyboard '=' and '+' share a key, so zooming in works without Shift; '_' pairs with
    // '-' likewise.
    case '=':
      r.zoom = 1;
      break;
    case '-':
    case '_':
      r.zoom = -1;
      break;
    case '0':
      r.restart = true;
      break;
    case '1':
    case '2':
    case '3':
    case '4':
      // Digit codes are consecutive, so '3' - '0' is 3. '0' has its own case above, which keeps
      // this result between 1 and 4.
      action.scale = key - '0';
      break;
    case 's':
    case 'S':
      r.screenshot = true;
      break;
    case 'r':
    case 'R':
      r.reload = true;
      break;
    case 'f':
    case 'F':
      // A toggle, not a state: two presses gathered into the same turn cancel out in ViewQF::Turn.
      r.toggleStats = true;
      break;
    case 'c':
    case 'C':
      r.printOptions = true;
      break;
    case 'h':
    case 'H':
    case '?':
    case B_F1_KEY:
      action.help = true;
      break;
    case B_F11_KEY:
      action.fullScreen = true;
      break;
    case 'q':
    case 'Q':
    case B_ESCAPE:
      action.quit = true;
      break;
    default:
      break;
  }
  return action;
}

std::string Listing() {
  std::string text;
  for (const Binding& b : kBindings) {
    char line[128];
    // Padding the keys to 13 columns lines up the descriptions, as the longest key text has 11
    // characters. A row past 127 characters would be cut and lose its newline.
    std::snprintf(line, sizeof line, "  %-13s %s\n", b.keys, b.does);
    text += line;
  }
  return text;
}

// Must not be empty, since the window takes an empty overlay to mean that the help is hidden.
std::string HelpText() {
  return "Keys and mouse (H, F1 or ? again hides this)\n\n" + Listing();
}

}  // namespace bindings
