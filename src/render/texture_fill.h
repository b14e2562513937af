// SPDX-License-Identifier: MIT
#pragma once

#include "render/edge_walk.h"
#include "render/surface.h"
#include "scene/texture.h"

// The affine texture span of one row, in 8.8 fixed point: texture
// coordinates are interpolated down each edge and across the span, nothing
// is corrected for perspective inside the polygon.

// Texel fetches. The fast one trusts that every index lies inside the
// buffer; the clamped one reads byte 0 for an index below 0 and the last byte
// for one at or past the end. The running index steps on unchanged either way.
struct DirectTexelsQF {
  const uint8_t* pixels;
  uint8_t operator()(int32_t index) const { return pixels[index]; }
};
struct ClampedTexelsQF {
  const uint8_t* pixels;
  int32_t count;
  uint8_t operator()(int32_t index) const {
    if (index < 0) return pixels[0];
    if (index >= count) return pixels[count - 1];
    return pixels[index];
  }
};

// A side's texture coordinates at row y: f = 256 - |((y - E.y) * 256) / dy|
// is the progress from the edge's start S toward its end E.
struct EdgeTexelQF {
  int32_t u, v;

  static EdgeTexelQF At(const VertexQF* clip, const WalkSideQF& side, Coord y) {
    const VertexQF& s = clip[side.start];
    const VertexQF& e = clip[side.end];
    const int32_t t = WrapMul(static_cast<int32_t>(y) - e.y, kFixedOne) / side.dy;
    const int32_t f = kFixedOne - (t < 0 ? -t : t);
    return EdgeTexelQF{WrapAdd(WrapMul(s.tx, kFixedOne), WrapMul(static_cast<int32_t>(e.tx) - s.tx, f)),
                       WrapAdd(WrapMul(s.ty, kFixedOne), WrapMul(static_cast<int32_t>(e.ty) - s.ty, f))};
  }
};

// A per-column step split into its sign and magnitude.
struct StepQF {
  int32_t sign;
  uint32_t magnitude;

  static StepQF Of(int32_t delta) {
    return delta < 0 ? StepQF{-1, static_cast<uint32_t>(0) - static_cast<uint32_t>(delta)}
                     : StepQF{1, static_cast<uint32_t>(delta)};
  }
};

// One row of the texture fill: from the backward side's column and texture
// coordinates toward the forward side, |n| + 1 pixels.
template <class Texels>
void TextureRow(const SurfaceQF& surface, const VertexQF* clip, Coord textureWidth, const Texels& texels,
                Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
  const Coord n = Low16(FixedToInt(WrapSub(forward.x, backward.x)));
  if (n == 0) return;
  const EdgeTexelQF from = EdgeTexelQF::At(clip, backward, y);
  const EdgeTexelQF to = EdgeTexelQF::At(clip, forward, y);
  const int32_t count = n > 0 ? n + 1 : 1 - n;
  const StepQF du = StepQF::Of(WrapSub(to.u, from.u) / count);
  const StepQF dv = StepQF::Of(WrapSub(to.v, from.v) / count);
  const int32_t rowStep = WrapMul(dv.sign, textureWidth);

  int32_t index = WrapAdd(WrapMul(FixedToInt(from.v), textureWidth), FixedToInt(from.u));
  int32_t column = backward.Column();
  const int32_t direction = n > 0 ? 1 : -1;
  uint32_t uFraction = 0;
  uint32_t vFraction = 0;
  for (int32_t i = 0; i < count; ++i) {
    surface.Plot(column, y, texels(index));
    uFraction += du.magnitude;
    if (uFraction > 255) {
      index = WrapAdd(index, WrapMul(du.sign, static_cast<int32_t>(uFraction >> 8)));
      uFraction &= 255;
    }
    vFraction += dv.magnitude;
    if (vFraction > 255) {
      index = WrapAdd(index, WrapMul(rowStep, static_cast<int32_t>(vFraction >> 8)));
      vFraction &= 255;
    }
    column += direction;
  }
}

// Whether every texel of the polygon's spans lies inside the texture's
// buffer: all texture coordinates inside the texture, and a buffer that holds
// width x height bytes. Decided once per polygon.
bool TexelsInside(const TriangleQF& triangle, const TextureQF& texture);

// Whether a texture-mapped triangle draws at all: its texture has a point for
// every corner and a texel buffer of at least one byte.
bool TextureDrawable(const TriangleQF& triangle);
