#include "render/texture_fill.h"

#include "render/render.h"

bool TexelsInside(const TriangleQF& triangle, const TextureQF& texture) {
  if (texture.width <= 0 || texture.height <= 0) return false;
  if (static_cast<int64_t>(texture.width) * texture.height > texture.pixelCount) return false;
  for (int i = 0; i < triangle.clipCount; ++i) {
    const VertexQF& v = triangle.clip[i];
    if (v.tx < 0 || v.tx >= texture.width || v.ty < 0 || v.ty >= texture.height) return false;
  }
  return true;
}

// A texture-mapped triangle is drawn only when its texture has a point for
// every corner and a texel buffer with at least one byte.
void RenderQF::RenderTriangleText(TriangleQF* triangle) {
  const TextureQF& texture = *triangle->texture;
  if (texture.pointCount < triangle->vertexCount) return;
  if (texture.pixels == nullptr || texture.pixelCount <= 0) return;

  const SurfaceQF surface = Surface();
  const VertexQF* clip = triangle->clip;
  const Coord textureWidth = texture.width;
  if (TexelsInside(*triangle, texture)) {
    const DirectTexels texels{texture.pixels};
    WalkEdges(*triangle, height, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
      TextureRow(surface, clip, textureWidth, texels, y, backward, forward);
    });
  } else {
    const ClampedTexels texels{texture.pixels, texture.pixelCount};
    WalkEdges(*triangle, height, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
      TextureRow(surface, clip, textureWidth, texels, y, backward, forward);
    });
  }
}
