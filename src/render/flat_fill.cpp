#include "render/edge_walk.h"
#include "render/render.h"

// On each row, the span between the two sides' columns, both ends included.
void RenderQF::RenderTrianglePoly(TriangleQF* triangle) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  WalkEdges(*triangle, height, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
    surface.Span(backward.Column(), forward.Column(), y, color);
  });
}
