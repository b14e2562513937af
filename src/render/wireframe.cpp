#include "render/edge_walk.h"
#include "render/render.h"

// On each row, for each side, the run of pixels the edge crosses between this
// row and the next: a line without gaps however flat the edge.
void RenderQF::RenderTriangleWire(TriangleQF* triangle) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  WalkEdges(*triangle, height, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
    for (const WalkSide* side : {&backward, &forward}) {
      surface.Span(side->Column(), FixedToInt(WrapAdd(side->x, side->slope)), y, color);
    }
  });
}
