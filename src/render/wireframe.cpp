#include "render/edge_walk.h"
#include "render/render.h"

namespace {

// Runs this short are stored byte by byte; a call costs more than they do.
constexpr int32_t kShortRun = 16;

// Columns from..to (in either order, both included) of one row that lies on
// the surface, clipped to its columns as SurfaceQF::Span clips them.
inline void Run(const SurfaceQF& surface, uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  if (from > to) {
    const int32_t swap = from;
    from = to;
    to = swap;
  }
  if (from < 0) from = 0;
  if (to > surface.width) to = surface.width;
  if (from > to) return;
  if (to - from < kShortRun) {
    for (int32_t x = from; x <= to; ++x) row[x] = color;
  } else {
    std::memset(row + from, color, static_cast<size_t>(to - from) + 1);
  }
}

}  // namespace

void RenderQF::RenderTriangleWire(TriangleQF* triangle) {
  RenderTriangleWire(triangle, RowsQF{0, height});
}

// On each row, for each side, the run of pixels the edge crosses between this
// row and the next: a line without gaps however flat the edge.
void RenderQF::RenderTriangleWire(TriangleQF* triangle, RowsQF rows) {
  const SurfaceQF surface = Surface();
  const uint8_t color = triangle->texture->color;
  if (plain) {
    WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
      for (const WalkSide* side : {&backward, &forward}) {
        surface.Span(side->Column(), FixedToInt(WrapAdd(side->x, side->slope)), y, color);
      }
    });
    return;
  }
  // The walk hands out rows 0 to height only, so the row needs no test.
  WalkEdges(*triangle, height, rows, [&](Coord y, const WalkSide& backward, const WalkSide& forward) {
    uint8_t* row = surface.Row(y);
    Run(surface, row, backward.Column(), FixedToInt(WrapAdd(backward.x, backward.slope)), color);
    Run(surface, row, forward.Column(), FixedToInt(WrapAdd(forward.x, forward.slope)), color);
  });
}
