// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "kit/rect.h"

// Message codes. The quit request is the one the system posts itself; the
// input messages come from the display to the window they happened in, and
// the window hands them to its MessageReceived.
inline constexpr uint32_t B_QUIT_REQUESTED = 0x5f515549;       // '_QUI'
inline constexpr uint32_t B_KEY_DOWN = 0x5f4b5944;             // '_KYD'
inline constexpr uint32_t B_MOUSE_DOWN = 0x5f4d444e;           // '_MDN'
inline constexpr uint32_t B_MOUSE_UP = 0x5f4d5550;             // '_MUP'
inline constexpr uint32_t B_MOUSE_MOVED = 0x5f4d4f56;          // '_MOV'
inline constexpr uint32_t B_MOUSE_WHEEL_CHANGED = 0x5f4d5748;  // '_MWH'
// A file dropped on the window: its path.
inline constexpr uint32_t B_REFS_RECEIVED = 0x5f524546;  // '_REF'

// Keys without a character of their own, as B_KEY_DOWN's key.
inline constexpr int32_t B_BACKSPACE = 0x08;
inline constexpr int32_t B_ENTER = 0x0a;
inline constexpr int32_t B_ESCAPE = 0x1b;
inline constexpr int32_t B_LEFT_ARROW = 0x1c;
inline constexpr int32_t B_RIGHT_ARROW = 0x1d;
inline constexpr int32_t B_UP_ARROW = 0x1e;
inline constexpr int32_t B_DOWN_ARROW = 0x1f;
inline constexpr int32_t B_SPACE = 0x20;
// The function keys F1 to F12: B_F1_KEY to B_F1_KEY + 11, beyond every
// character.
inline constexpr int32_t B_F1_KEY = 0x110001;
inline constexpr int32_t B_F11_KEY = B_F1_KEY + 10;

// Mouse buttons, as the input messages' buttons.
inline constexpr int32_t B_PRIMARY_MOUSE_BUTTON = 1;
inline constexpr int32_t B_SECONDARY_MOUSE_BUTTON = 2;
inline constexpr int32_t B_TERTIARY_MOUSE_BUTTON = 4;

struct BMessage {
  uint32_t what = 0;
  // B_KEY_DOWN: the key's character ('q', '+', '1') or one of the codes
  // above.
  int32_t key = 0;
  // The mouse messages: where the pointer is, in the window's own pixels
  // (the window may be shown larger; the display maps back), and the
  // buttons held.
  BPoint where;
  int32_t buttons = 0;
  // B_MOUSE_WHEEL_CHANGED: steps; positive away from the user.
  float wheel = 0.0f;
  // B_REFS_RECEIVED: the file's path.
  std::string path;

  explicit BMessage(uint32_t code = 0) : what(code) {}
};
