// SPDX-License-Identifier: MIT
#include "render/texture_fill.h"

#include <cstring>

#include "render/render.h"
#include "render/texel_gather.h"

namespace {

// The same row as TextureRow over DirectTexelsQF, for a polygon whose texels
// all lie inside the buffer, without a branch or a bounds test per pixel.
// It is drawn inline in the walk, which keeps the row's set-up free of calls.
//
// The plain row carries each fraction into the index when it passes 255; after
// k pixels that has moved the index by floor(k |du| / 256) columns and
// floor(k |dv| / 256) rows, each in its sign's direction, which is what this
// row computes from two running sums. k |du| stays below the span's whole
// difference of u (under 2^26), so neither sum can wrap. Pixels are gathered
// eight at a time and stored as one word. The span is clipped to the surface
// once: the plain row skips a pixel left of column 0 (the last one of a
// leftward span can fall on column -1); a span that starts off the surface,
// which only a polygon the clip did not make can give, takes the plain row.
void TextureRowDirect(const SurfaceQF& surface, const VertexQF* clip, Coord textureWidth,
                      const uint8_t* pixels, texel_gather::Kernel kernel, Coord y, const WalkSideQF& backward,
                      const WalkSideQF& forward) {
  const Coord n = Low16(FixedToInt(WrapSub(forward.x, backward.x)));
  if (n == 0) return;
  const int32_t first = backward.Column();
  const int32_t last = first + n;
  if (y < 0 || y > surface.height || first < 0 || first > surface.width || last < -1 ||
      last > surface.width) {
    TextureRow(surface, clip, textureWidth, DirectTexelsQF{pixels}, y, backward, forward);
    return;
  }
  const EdgeTexelQF from = EdgeTexelQF::At(clip, backward, y);
  const EdgeTexelQF to = EdgeTexelQF::At(clip, forward, y);
  const int32_t count = n > 0 ? n + 1 : 1 - n;
  const StepQF du = StepQF::Of(WrapSub(to.u, from.u) / count);
  const StepQF dv = StepQF::Of(WrapSub(to.v, from.v) / count);
  const int32_t rowStep = WrapMul(dv.sign, textureWidth);
  const int32_t index = WrapAdd(WrapMul(FixedToInt(from.v), textureWidth), FixedToInt(from.u));
  uint8_t* row = surface.Row(y);
  if (n > 0) {
    texel_gather::Row<true>(row + first, count, pixels + index, du.sign, du.magnitude, rowStep, dv.magnitude,
                            kernel);
  } else {
    // A leftward span ending on column -1 leaves that pixel out.
    texel_gather::Row<false>(row + first, last < 0 ? count - 1 : count, pixels + index, du.sign, du.magnitude,
                             rowStep, dv.magnitude, kernel);
  }
}

}  // namespace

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
bool TextureDrawable(const TriangleQF& triangle) {
  const TextureQF& texture = *triangle.texture;
  return texture.pointCount >= triangle.vertexCount && texture.pixels != nullptr && texture.pixelCount > 0;
}

void RenderQF::RenderTriangleText(TriangleQF* triangle) {
  RenderTriangleText(triangle, RowsQF{0, height});
}

void RenderQF::RenderTriangleText(TriangleQF* triangle, RowsQF rows) {
  if (!TextureDrawable(*triangle)) return;
  const TextureQF& texture = *triangle->texture;
  const SurfaceQF surface = Surface();
  const VertexQF* clip = triangle->clip;
  const Coord textureWidth = texture.width;
  if (!TexelsInside(*triangle, texture)) {
    const ClampedTexelsQF texels{texture.pixels, texture.pixelCount};
    WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
      TextureRow(surface, clip, textureWidth, texels, y, backward, forward);
    });
  } else if (plain) {
    const DirectTexelsQF texels{texture.pixels};
    WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
      TextureRow(surface, clip, textureWidth, texels, y, backward, forward);
    });
  } else {
    const uint8_t* pixels = texture.pixels;
    const texel_gather::Kernel kernel = texel_gather::Widest();
    WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
      TextureRowDirect(surface, clip, textureWidth, pixels, kernel, y, backward, forward);
    });
  }
}
