// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scene/fixed.h"
#include "scene/texture.h"
#include "scene/vertex.h"

// A polygon of up to five corners that point at vertices of its mesh, with
// the clip polygon that the renderer rebuilds every frame and draws.
struct TriangleQF {
  static constexpr int kMaxCorners = 5;
  static constexpr int kClipSize = 12;

  // The fields every stage of a frame reads stand first, with the start of
  // the clip polygon after them, so a triangle's usual work touches its
  // first two cache lines.
  TextureQF* texture = nullptr;  // not owned; null until set
  Coord vertexCount = 0;
  Coord clipCount = 0;
  Coord minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
  // The renderer's mark of the last pass over the scene that met this
  // triangle, by which a pass tells a triangle listed twice.
  uint32_t visit = 0;
  VertexQF clip[kClipSize];              // the clip polygon of this frame
  VertexQF* vertices[kMaxCorners] = {};  // corners in winding order, not owned

  // Appends a corner while fewer than five are held.
  void AddVertex(VertexQF* v) {
    if (vertexCount < kMaxCorners) vertices[vertexCount++] = v;
  }
  // The first texture given wins.
  void AddTexture(TextureQF* t) {
    if (texture == nullptr) texture = t;
  }
};

// The render mode a triangle is drawn and clipped with. A triangle without a
// texture (the loader can make one) counts as mode 0: not drawn, clipped as
// untextured.
inline int32_t ModeOf(const TriangleQF& triangle) {
  return triangle.texture != nullptr ? static_cast<int32_t>(triangle.texture->mode) : 0;
}
inline bool IsTextured(const TriangleQF& triangle) {
  return ModeOf(triangle) == TextureQF::kTexture;
}
