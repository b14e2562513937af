// SPDX-License-Identifier: MIT
#include "render/render.h"
#include "render/texture_fill.h"

// Decides whether a triangle is drawn and by which rasteriser: BackfaceValue takes the scalar
// triple product of its three corners, whose sign tells which side faces the origin, and
// RenderTriangle passes on what survives to Rasterise.
int64_t BackfaceValue(const TriangleQF& triangle) {
  const VertexQF& p = *triangle.vertices[0];
  const VertexQF& q = *triangle.vertices[1];
  const VertexQF& r = *triangle.vertices[2];
  const int64_t px = p.wx, py = p.wy, pz = p.wz;
  const int64_t qx = q.wx, qy = q.wy, qz = q.wz;
  return r.wx * (pz * qy - py * qz) + r.wy * (px * qz - pz * qx) + r.wz * (py * qx - px * qy);
}

void RenderQF::RenderTriangle(TriangleQF* triangle) {
  RenderTriangle(triangle, RowsQF{0, height});
}

void RenderQF::RenderTriangle(TriangleQF* triangle, RowsQF rows) {
  // Shapes of one or two vertices have no back and skip the test. Zero, a triangle seen edge-on,
  // is dropped too.
  if (triangle->vertexCount > 2 && BackfaceValue(*triangle) <= 0) return;
  Rasterise(triangle, rows);
}

void RenderQF::Rasterise(TriangleQF* triangle, RowsQF rows) {
  switch (ModeOf(*triangle)) {
    case TextureQF::kWireframe:
      RenderTriangleWire(triangle, rows);
      break;
    case TextureQF::kPolygon:
      RenderTrianglePoly(triangle, rows);
      break;
    case TextureQF::kTexture:
      RenderTriangleText(triangle, rows);
      break;
    default:
      break;  // mode 0 or unknown: not drawn
  }
}
