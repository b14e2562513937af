#pragma once

#include <cstdint>

// Message codes. The quit request is the one the system posts itself; the
// others are the platform's own and never reach a hook.
inline constexpr uint32_t B_QUIT_REQUESTED = 0x5f515549;  // '_QUI'
inline constexpr uint32_t B_KEY_DOWN = 0x5f4b5944;        // '_KYD'

struct BMessage {
  uint32_t what = 0;
  explicit BMessage(uint32_t code = 0) : what(code) {}
};
