// SPDX-License-Identifier: MIT
#include "render/edge_walk.h"
#include "render/render.h"

void RenderQF::RenderTrianglePoly(TriangleQF* triangle) {
  RenderTrianglePoly(triangle, RowsQF{0, height});
}

// On each row, the span between the two sides' columns, both ends included.
void RenderQF::RenderTrianglePoly(TriangleQF* triangle, RowsQF rows) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  // By value: the stores could alias the surface's fields as far as the
  // compiler knows.
  WalkEdges(*triangle, height, rows,
            [surface, color](Coord y, const WalkSide& backward, const WalkSide& forward) {
              surface.Span(backward.Column(), forward.Column(), y, color);
            });
}
