#pragma once

#include "scene/fixed.h"
#include "scene/vertex.h"

struct TextureQF;

// A polygon of up to five corners that point at vertices of its mesh, with
// the clip polygon that the renderer rebuilds every frame and draws.
struct TriangleQF {
  static constexpr int kMaxCorners = 5;
  static constexpr int kClipSize = 12;

  VertexQF* vertices[kMaxCorners] = {};  // corners in winding order, not owned
  VertexQF clip[kClipSize];              // the clip polygon of this frame
  TextureQF* texture = nullptr;          // not owned; null until set
  Coord vertexCount = 0;
  Coord clipCount = 0;
  Coord minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;

  // Appends a corner while fewer than five are held.
  void AddVertex(VertexQF* v) {
    if (vertexCount < kMaxCorners) vertices[vertexCount++] = v;
  }
  // The first texture given wins.
  void AddTexture(TextureQF* t) {
    if (texture == nullptr) texture = t;
  }
};
