/*
 * Holds a block of pixels in memory that the bitmap owns, with a fixed size and format.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "app/platform/rect.h"

enum color_space : uint32_t { B_NO_COLOR_SPACE = 0, B_CMAP8 = 4, B_RGB32 = 8 };

// An off-screen bitmap: contiguous pixel memory, row by row.
class BBitmap {
 public:
  // The two flags are accepted but have no effect.
  BBitmap(BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
  BBitmap(const BBitmap&) = delete;
  BBitmap& operator=(const BBitmap&) = delete;

  // Valid while the bitmap lives, as the buffer is not resized after construction. Row y starts y
  // * BytesPerRow() bytes in, with no padding between rows.
  void* Bits() { return bits_.data(); }
  int32_t BytesPerRow() const { return bytesPerRow_; }
  BRect Bounds() const { return bounds_; }
  color_space ColorSpace() const { return space_; }

 private:
  BRect bounds_;
  color_space space_;
  int32_t bytesPerRow_ = 0;
  std::vector<uint8_t> bits_;
};
