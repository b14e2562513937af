// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

#include "scene/fixed.h"

// The 8-bit indexed pixel surface the rasterisers write: rows 0 to height of
// bytesPerRow bytes, columns 0 to width. Index 255 is transparent.
//
// All drawing to the surface goes through here. The clipping keeps every
// polygon on the surface; writes that would still fall outside it (a
// polygon that breaks the walk's limits) are skipped, never made.
struct SurfaceQF {
  static constexpr uint8_t kTransparent = 255;

  uint8_t* bits;
  int32_t bytesPerRow;
  Coord width;   // index of the last column
  Coord height;  // index of the last row

  bool OnSurface(int32_t x, int32_t y) const { return x >= 0 && x <= width && y >= 0 && y <= height; }

  uint8_t* Row(int32_t y) const { return bits + WrapMul(y, bytesPerRow); }

  void Plot(int32_t x, int32_t y, uint8_t color) const {
    if (OnSurface(x, y)) Row(y)[x] = color;
  }

  // Columns from..to (in either order, both included) of row y.
  void Span(int32_t from, int32_t to, int32_t y, uint8_t color) const {
    if (from > to) {
      const int32_t swap = from;
      from = to;
      to = swap;
    }
    if (y < 0 || y > height) return;
    if (from < 0) from = 0;
    if (to > width) to = width;
    if (from > to) return;
    std::memset(Row(y) + from, color, static_cast<size_t>(to - from) + 1);
  }
};
