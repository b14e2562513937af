// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// Polygon lists as the renderers this one is measured against take them:
// triangles in surface pixels with a texel position at each corner, one
// colour for each triangle and one texture for the whole list. The
// benchmarks hand the same list to every renderer.
struct PeerCornerQF {
  float x, y;  // pixel centres at whole numbers
  float u, v;  // texel columns and rows
};

struct PeerTriangleQF {
  PeerCornerQF corner[3];
  uint32_t argb;
};

enum class PeerModeQF { kWire, kFlat, kTexture };

struct PeerTextureQF {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // rows top to bottom
};
