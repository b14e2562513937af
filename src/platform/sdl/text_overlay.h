// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/rect.h"

// Text shown over a window's picture: its lines in the overlay font, light
// on a panel that darkens what lies beneath, centred on the screen. It is
// laid out once, in the screen's pixels, and laid over each row of the
// screen on its way to the desktop, so that it scales with the picture and
// never touches the screen itself.
class TextOverlayQF {
 public:
  // Lays text out over a screen of width x height pixels; empty text shows
  // nothing. Lines that do not fit are cut at the screen's edges.
  void Layout(const std::string& text, int32_t width, int32_t height);
  bool Empty() const { return panel_.IsEmpty(); }
  // Where the panel lies on the screen.
  PixelRect Panel() const { return panel_; }

  // Lays the overlay over `count` pixels of screen row y (0xAARRGGBB words)
  // that start at column `left`.
  void Apply(int32_t y, int32_t left, uint32_t* row, int32_t count) const;

  // The text's ink, light; beneath the panel, a quarter as bright.
  static constexpr uint32_t kInk = 0xffffffffu;
  static uint32_t Dim(uint32_t pixel) { return 0xff000000u | ((pixel >> 2) & 0x003f3f3fu); }

 private:
  PixelRect panel_;
  std::vector<uint8_t> ink_;  // 1 where a glyph's pixel is, row by row over the panel
};
