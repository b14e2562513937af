#pragma once

#include "render/surface.h"
#include "scene/triangle.h"

// The scanline edge walk shared by the three rasterisers.
//
// It starts at the topmost clip vertex and follows the outline down both
// sides at once: the backward side visits vertices in falling index order,
// the forward side in rising order. Edge positions are 24.8 fixed point. For
// every row from the top vertex down to (not including) the bottom vertex it
// calls the per-row action, before the slopes are added for the next row.

// One side of the walk: its current edge and the edge's x at the current row.
struct WalkSide {
  int start = 0;      // index of the edge's start vertex in clip
  int end = 0;        // index of its end vertex
  Coord dy = 0;       // end y - start y
  int32_t slope = 0;  // change of x per row, 1/256 pixel
  Fixed24 x = 0;      // x at the current row, 24.8

  // The edge from clip[from] to clip[to]. A horizontal edge keeps the slope
  // it had; it never draws.
  void SetUp(const VertexQF* clip, int from, int to) {
    start = from;
    end = to;
    dy = Low16(clip[to].y - clip[from].y);
    if (dy != 0) slope = static_cast<int32_t>(Low16(clip[to].x - clip[from].x)) * kFixedOne / dy;
    x = static_cast<int32_t>(clip[from].x) * kFixedOne;
  }
  int32_t Column() const { return FixedToInt(x); }
};

// RowAction is called as action(y, backward, forward) with the two sides.
//
// Beyond a convex polygon on the surface the walk still stops: a side whose
// edge rises stops it, and so does a row off the surface.
template <class RowAction>
void WalkEdges(const TriangleQF& triangle, Coord surfaceHeight, RowAction&& action) {
  const int n = triangle.clipCount;
  if (n < 3) return;
  const VertexQF* c = triangle.clip;

  int top = 0;
  for (int i = 1; i < n; ++i) {
    if (c[i].y < c[top].y) top = i;
  }
  WalkSide backward;
  WalkSide forward;
  backward.SetUp(c, top, top == 0 ? n - 1 : top - 1);
  forward.SetUp(c, top, top == n - 1 ? 0 : top + 1);

  Coord y = c[top].y;
  int changesLeft = n - 1;
  while (changesLeft > 0) {
    if (backward.dy < 0 || forward.dy < 0) return;
    if (backward.dy != 0 && forward.dy != 0) {
      do {
        if (y < 0 || y > surfaceHeight) return;
        action(y, backward, forward);
        backward.x = WrapAdd(backward.x, backward.slope);
        forward.x = WrapAdd(forward.x, forward.slope);
        y = Add16(y, 1);
      } while (y < c[backward.end].y && y < c[forward.end].y);
    }
    if (y == c[backward.end].y || backward.dy == 0) {
      const int from = backward.end;
      backward.SetUp(c, from, from == 0 ? n - 1 : from - 1);
      --changesLeft;
    }
    if (y == c[forward.end].y || forward.dy == 0) {
      const int from = forward.end;
      forward.SetUp(c, from, from == n - 1 ? 0 : from + 1);
      --changesLeft;
    }
  }
}
