// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/block_pool.h"
#include "scene/fixed.h"
#include "scene/texture.h"
#include "scene/vertex.h"

// A polygon of up to five corners that point at vertices of its mesh, with
// the clip polygon that the renderer rebuilds every frame and draws.
struct alignas(64) TriangleQF {
  static constexpr int kMaxCorners = 5;
  static constexpr int kClipSize = 12;

  // What every frame reads and writes of a triangle stands first, so that a
  // triangle of three corners drawn flat or as wire touches only the first
  // two cache lines of its record (the record starts on one): the corners,
  // the texture, the counts, the extents and the first three clip vertices
  // up to their z. A textured one reaches one line further, for the texture
  // coordinates of its third clip vertex.
  VertexQF* vertices[kMaxCorners] = {};  // corners in winding order, not owned
  TextureQF* texture = nullptr;          // not owned; null until set
  Coord vertexCount = 0;
  Coord clipCount = 0;
  Coord minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
  VertexQF clip[kClipSize];  // the clip polygon of this frame
  // The renderer's mark of the last pass over the scene that met this
  // triangle, by which a pass tells a triangle listed twice.
  uint32_t visit = 0;

  // Records come from a pool of their own, back to back: see BlockPoolQF.
  static void* operator new(size_t /*size*/) { return PoolOf<TriangleQF>().Take(); }
  static void operator delete(void* block) { PoolOf<TriangleQF>().Give(block); }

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

// With 8-byte pointers; the browser's 4-byte ones make the head smaller.
static_assert(sizeof(void*) != 8 || offsetof(TriangleQF, clip) == 64,
              "the clip polygon starts on the record's second cache line");
