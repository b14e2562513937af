// SPDX-License-Identifier: MIT
#include <cstring>

#include "render/edge_walk.h"
#include "render/render.h"

namespace {

// Runs this long or shorter are stored in at most two overlapping stores; a
// call costs more than they do.
constexpr int32_t kShortRun = 16;

// Stores the colour over bytes [at, at + sizeof(Word)) with one store.
template <class Word>
inline void Fill(uint8_t* at, uint8_t color) {
  const Word pattern = static_cast<Word>(static_cast<Word>(~Word{0}) / 0xFF * color);
  std::memcpy(at, &pattern, sizeof pattern);
}

// Two stores of one width, one at each end of the run, overlapping in the
// middle: the run must be at least one store long.
template <class Word>
inline void Ends(uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  Fill<Word>(row + from, color);
  Fill<Word>(row + to + 1 - static_cast<int32_t>(sizeof(Word)), color);
}

// Columns from..to of a row, from <= to, at most kShortRun of them: two
// stores of the widest size that fits. A steep edge, the commonest, crosses
// one or two columns a row and takes the first branch every time.
inline void ShortRun(uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  const int32_t length = to - from + 1;
  if (length <= 2) {
    Ends<uint8_t>(row, from, to, color);
  } else if (length <= 4) {
    Ends<uint16_t>(row, from, to, color);
  } else if (length <= 8) {
    Ends<uint32_t>(row, from, to, color);
  } else {
    Ends<uint64_t>(row, from, to, color);
  }
}

// Columns from..to (in either order, both included) of one row that lies on
// the surface, clipped to its columns 0..lastColumn as SurfaceQF::Span clips
// them.
inline void Run(int32_t lastColumn, uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  if (from > to) {
    const int32_t swap = from;
    from = to;
    to = swap;
  }
  if (from < 0) from = 0;
  if (to > lastColumn) to = lastColumn;
  if (from > to) return;
  if (to - from < kShortRun) {
    ShortRun(row, from, to, color);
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
  // The walk hands out rows 0 to height only, so the row needs no test. The
  // surface's fields are taken by value: the byte stores could alias them as
  // far as the compiler knows.
  const int32_t lastColumn = surface.width;
  WalkEdges(*triangle, height, rows,
            [surface, lastColumn, color](Coord y, const WalkSide& backward, const WalkSide& forward) {
              uint8_t* row = surface.Row(y);
              Run(lastColumn, row, backward.Column(), FixedToInt(WrapAdd(backward.x, backward.slope)), color);
              Run(lastColumn, row, forward.Column(), FixedToInt(WrapAdd(forward.x, forward.slope)), color);
            });
}
