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

// A whole scene as those renderers take it: each mesh with its corners in
// its own frame and its triangles (three corner numbers each, wound as the
// scene winds them, and a colour each). Each frame brings one matrix for
// each mesh, from its frame to the camera's: x to the right, y downward, z
// away from the viewer, as this renderer's camera space.
struct PeerMeshQF {
  std::vector<float> positions;   // x, y, z of each corner
  std::vector<uint32_t> corners;  // three corner numbers a triangle
  std::vector<uint32_t> argb;     // a colour a triangle
};

// camera = (x, y, z, 1) m, points as row vectors; row 3 is the translation.
struct PeerMatrixQF {
  float m[4][3];
};

// The projection: column = focal x / z + centreX, row = focal y / z + centreY,
// on a surface of width x height pixels; nothing nearer than nearZ is drawn.
struct PeerCameraQF {
  int width = 0;
  int height = 0;
  float focal = 0;
  float centreX = 0;
  float centreY = 0;
  float nearZ = 0;
};
