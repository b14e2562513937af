// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The overlay's font: the printable ASCII characters as 5 x 9 pixel
// glyphs (7 rows above the baseline, 2 below for descenders), drawn in
// cells of kCellWidth x kCellHeight.
namespace overlay_font {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 9;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 11;

// Whether the glyph of c has its pixel at (x, y), 0 <= x < kGlyphWidth,
// 0 <= y < kGlyphHeight. A character without a glyph shows as '?'.
bool Ink(char c, int x, int y);

}  // namespace overlay_font
