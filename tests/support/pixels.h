// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/bitmap.h"

// Pixel access for tests: 32-bit words and 8-bit indices by column and row.
inline uint32_t Pixel32(const BBitmap& bitmap, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  // Rows start BytesPerRow apart, which may exceed the width times 4. Copying the bytes avoids
  // reading through a cast pointer; the position is not checked.
  std::memcpy(&pixel, static_cast<const uint8_t*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4, 4);
  return pixel;
}

inline void SetPixel32(BBitmap& bitmap, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(static_cast<uint8_t*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4, &pixel, 4);
}

inline uint8_t& Index8(BBitmap& bitmap, int32_t x, int32_t y) {
  // Returns a reference, so tests can write the index as well as read it.
  return static_cast<uint8_t*>(bitmap.Bits())[y * bitmap.BytesPerRow() + x];
}

inline void Fill32(BBitmap& bitmap, uint32_t pixel) {
  // Goes pixel by pixel and leaves row padding untouched.
  for (int32_t y = 0; y < bitmap.PixelHeight(); ++y) {
    for (int32_t x = 0; x < bitmap.PixelWidth(); ++x) SetPixel32(bitmap, x, y, pixel);
  }
}
