// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

// The 8-bit system colour map: what each byte of a B_CMAP8 bitmap shows.
//
//   0 ..215  a 6 x 6 x 6 colour cube: index = 36 r + 6 g + b, with r, g, b in
//            0..5 (r = i / 36, g = (i / 6) % 6, b = i % 6); each level L is
//            the intensity 51 L (0, 51, 102, 153, 204, 255).
//   216..254 a grey ramp of 39 steps: k = i - 216, grey = (k + 1) * 255 / 40,
//            truncated (6, 12, 19, ..., 248).
//   255      the transparent index (B_TRANSPARENT_MAGIC_CMAP8). Drawn in the
//            over mode it leaves the destination unchanged; in the copy mode
//            it is drawn as black.
//
// Colours are 32-bit pixels as B_RGB32 holds them: bytes B, G, R, A in memory
// with A = 255, that is the value 0xAARRGGBB on a little-endian machine.

inline constexpr uint8_t B_TRANSPARENT_MAGIC_CMAP8 = 255;

// The pixel value of blue, green and red intensities, alpha 255.
constexpr uint32_t PackRgb32(uint32_t red, uint32_t green, uint32_t blue) {
  return 0xff000000u | (red << 16) | (green << 8) | blue;
}

constexpr uint32_t SystemColor(uint32_t index) {
  if (index < 216) return PackRgb32(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
  if (index < 255) {
    const uint32_t grey = (index - 216 + 1) * 255 / 40;
    return PackRgb32(grey, grey, grey);
  }
  return PackRgb32(0, 0, 0);
}

constexpr std::array<uint32_t, 256> MakeSystemColorMap() {
  std::array<uint32_t, 256> map{};
  for (uint32_t i = 0; i < 256; ++i) map[i] = SystemColor(i);
  return map;
}

// The whole map, index by index.
inline constexpr std::array<uint32_t, 256> kSystemColorMap = MakeSystemColorMap();
