// SPDX-License-Identifier: MIT
#include "geometry/near_clip.h"

#include "geometry/clip_append.h"

namespace geometry {
namespace {

struct Corner {
  const VertexQF* v;
  Coord u, t;  // texture coordinates, when textured
};

// Texture coordinates of corner i: its texture point, or (0, 0) when the
// texture has no point for it (such a triangle is never drawn).
Corner CornerOf(const TriangleQF& triangle, int i, bool textured) {
  Corner c{triangle.vertices[i], 0, 0};
  if (textured && i < triangle.texture->pointCount) {
    c.u = triangle.texture->points[i]->sx;
    c.t = triangle.texture->points[i]->sy;
  }
  return c;
}

bool InFront(const VertexQF& v) {
  return v.wz >= kNearPlane;
}

void AppendCorner(VertexQF* out, const Corner& b, bool textured) {
  out->x = b.v->wx;
  out->y = b.v->wy;
  out->z = b.v->wz;
  if (textured) {
    out->tx = b.u;
    out->ty = b.t;
  }
}

// The point where the edge from a to b crosses the near plane. Differences
// are exact integers; products and sums are double precision, truncated.
void AppendCrossing(VertexQF* out, const Corner& a, const Corner& b, bool textured) {
  const double t = static_cast<double>(kNearPlane - a.v->wz) / static_cast<double>(b.v->wz - a.v->wz);
  out->x = TruncToCoord(a.v->wx + t * static_cast<double>(b.v->wx - a.v->wx));
  out->y = TruncToCoord(a.v->wy + t * static_cast<double>(b.v->wy - a.v->wy));
  out->z = kNearPlane;
  if (textured) {
    out->tx = TruncToCoord(a.u + t * static_cast<double>(b.u - a.u));
    out->ty = TruncToCoord(a.t + t * static_cast<double>(b.t - a.t));
  }
}

}  // namespace

void ZClipTriangle(TriangleQF* triangle) {
  const bool textured = IsTextured(*triangle);
  const int n = triangle->vertexCount;
  if (n < 1) {
    triangle->clipCount = 0;
    return;
  }
  ClipOutputQF out{triangle->clip, TriangleQF::kClipSize};
  for (int j = 0; j < n && !out.overflow; ++j) {
    const Corner a = CornerOf(*triangle, j == 0 ? n - 1 : j - 1, textured);
    const Corner b = CornerOf(*triangle, j, textured);
    const bool aIn = InFront(*a.v);
    const bool bIn = InFront(*b.v);
    if (aIn != bIn) {
      if (VertexQF* slot = out.Next()) AppendCrossing(slot, a, b, textured);
    }
    if (bIn) {
      if (VertexQF* slot = out.Next()) AppendCorner(slot, b, textured);
    }
  }
  triangle->clipCount = out.overflow ? Coord{0} : static_cast<Coord>(out.count);
}

void ZClip(LatticeQF* lattice) {
  lattice->ForgetCovered();
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      ZClipTriangle(node->item);
    }
  }
}

}  // namespace geometry
