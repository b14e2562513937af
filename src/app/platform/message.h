/*
 * A message here is just its 32-bit code, with no further data.
 */
#pragma once

#include <cstdint>

inline constexpr uint32_t B_QUIT_REQUESTED = 0x5f515549;  // '_QUI'

struct BMessage {
  uint32_t what = 0;
  explicit BMessage(uint32_t code = 0) : what(code) {}
};
