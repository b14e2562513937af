// SPDX-License-Identifier: MIT
#include "render/edge_walk.h"
#include "render/render.h"
#include "render/row_runs.h"

void RenderQF::RenderTrianglePoly(TriangleQF* triangle) {
  RenderTrianglePoly(triangle, RowsQF{0, height});
}

// On each row, the span between the two sides' columns, both ends included.
void RenderQF::RenderTrianglePoly(TriangleQF* triangle, RowsQF rows) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  // By value: the stores could alias the surface's fields as far as the
  // compiler knows.
  if (plain) {
    WalkEdges(*triangle, height, rows,
              [surface, color](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
                surface.Span(backward.Column(), forward.Column(), y, color);
              });
    return;
  }
  // The walk hands out rows 0 to height only, so the row needs no test, and
  // a short span is stored inline (row_runs::Run clips it as Span does).
  const int32_t lastColumn = surface.width;
  WalkEdges(*triangle, height, rows,
            [surface, lastColumn, color](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
              row_runs::Run(lastColumn, surface.Row(y), backward.Column(), forward.Column(), color);
            });
}
