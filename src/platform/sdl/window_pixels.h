// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The row kernels that turn the window's screen into the desktop window's
// pixels at a whole scale: each source pixel becomes `scale` pixels side by
// side; the caller repeats the widened row `scale` times down. Plain loops:
// the compiler vectorises them, and the rows are short.

// 32-bit pixels (the screen's words, or a surface of the same layout).
inline void WidenRow32(const uint32_t* source, int32_t count, int scale, uint32_t* destination) {
  if (scale == 1) {
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t pixel = source[i];
    for (int k = 0; k < scale; ++k) *destination++ = pixel;
  }
}

// Pixels of any size in bytes (a surface of another format, the row
// converted to it first).
inline void WidenRowBytes(const uint8_t* source, int32_t count, int bytesPerPixel, int scale,
                          uint8_t* destination) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* pixel = source + static_cast<int64_t>(i) * bytesPerPixel;
    for (int k = 0; k < scale; ++k) {
      for (int b = 0; b < bytesPerPixel; ++b) *destination++ = pixel[b];
    }
  }
}
