// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstdint>

#include "kit/color_map.h"

static_assert(std::endian::native == std::endian::little, "B_RGB32 words are read as 0xAARRGGBB");

// The row kernels of DrawBitmap. Each converts one row of `count` pixels;
// the caller has clipped the row to both bitmaps and picks the kernel once per
// draw. 32-bit pixels are read and written as whole 32-bit words.

// 8-bit indexed to 32-bit, every pixel through the colour map (the
// system's, or the source bitmap's own).
inline void Blit1to4(const uint8_t* source, uint32_t* destination, int32_t count, const uint32_t* map) {
  for (int32_t i = 0; i < count; ++i) destination[i] = map[source[i]];
}

// 8-bit indexed to 32-bit, skipping the transparent index.
inline void Blit1to4Key(const uint8_t* source, uint32_t* destination, int32_t count, const uint32_t* map) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t index = source[i];
    if (index != B_TRANSPARENT_MAGIC_CMAP8) destination[i] = map[index];
  }
}

// 32-bit to 32-bit.
inline void Blit4to4(const uint32_t* source, uint32_t* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
}

// 8-bit to 8-bit, as is or skipping the transparent index.
inline void Blit1to1(const uint8_t* source, uint8_t* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
}
inline void Blit1to1Key(const uint8_t* source, uint8_t* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (source[i] != B_TRANSPARENT_MAGIC_CMAP8) destination[i] = source[i];
  }
}
