// SPDX-License-Identifier: MIT
#include "render/edge_walk.h"
#include "render/render.h"
#include "render/row_runs.h"

void RenderQF::RenderTriangleWire(TriangleQF* triangle) {
  RenderTriangleWire(triangle, RowsQF{0, height});
}

// On each row, for each side, the run of pixels the edge crosses between this
// row and the next: a line without gaps however flat the edge.
void RenderQF::RenderTriangleWire(TriangleQF* triangle, RowsQF rows) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  if (plain) {
    WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
      for (const WalkSideQF* side : {&backward, &forward}) {
        surface.Span(side->Column(), FixedToInt(WrapAdd(side->x, side->slope)), y, color);
      }
    });
    return;
  }
  // The walk hands out rows 0 to height only, so the row needs no test. The
  // surface's fields are taken by value: the byte stores could alias them as
  // far as the compiler knows.
  const int32_t lastColumn = surface.width;
  WalkEdges(*triangle, height, rows,
            [surface, lastColumn, color](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
              uint8_t* row = surface.Row(y);
              row_runs::Run(lastColumn, row, backward.Column(),
                            FixedToInt(WrapAdd(backward.x, backward.slope)), color);
              row_runs::Run(lastColumn, row, forward.Column(), FixedToInt(WrapAdd(forward.x, forward.slope)),
                            color);
            });
}
