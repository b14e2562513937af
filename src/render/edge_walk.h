// SPDX-License-Identifier: MIT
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
struct WalkSideQF {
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

// The rows a walk may draw: first to last, both included. A whole frame draws
// rows 0 to the surface's last; a band of a threaded frame draws its own.
struct RowsQF {
  Coord first;
  Coord last;
};

// RowAction is called as action(y, backward, forward) with the two sides, on
// the rows of the walk that lie within rows. It is taken by value: a copy of
// its own is out of reach of the rows' byte stores, so what it holds stays in
// registers.
//
// Rows above rows.first are stepped over in one addition per side, which
// gives the same x as adding the slope row by row (both wrap in 32 bits), so a
// band draws exactly the rows the whole walk would have drawn there. Beyond a
// convex polygon on the surface the walk still stops: a side whose edge rises
// stops it, and so does a row off the surface (above row 0, or below
// surfaceHeight).
template <class RowAction>
void WalkEdges(const TriangleQF& triangle, Coord surfaceHeight, RowsQF rows, RowAction action) {
  const int n = triangle.clipCount;
  if (n < 3) return;
  const VertexQF* c = triangle.clip;

  int top = 0;
  for (int i = 1; i < n; ++i) {
    if (c[i].y < c[top].y) top = i;
  }
  WalkSideQF backward;
  WalkSideQF forward;
  backward.SetUp(c, top, top == 0 ? n - 1 : top - 1);
  forward.SetUp(c, top, top == n - 1 ? 0 : top + 1);

  Coord y = c[top].y;
  int changesLeft = n - 1;
  while (changesLeft > 0) {
    if (backward.dy < 0 || forward.dy < 0) return;
    if (backward.dy != 0 && forward.dy != 0) {
      const Coord endY = c[backward.end].y < c[forward.end].y ? c[backward.end].y : c[forward.end].y;
      if (y < 0 || y > surfaceHeight) return;
      if (y < rows.first) {
        // The rows before the band: the action would not run on them.
        const Coord to = endY < rows.first ? endY : rows.first;
        const int32_t skipped = static_cast<int32_t>(to) - y;
        if (skipped > 1) {
          backward.x = WrapAdd(backward.x, WrapMul(backward.slope, skipped - 1));
          forward.x = WrapAdd(forward.x, WrapMul(forward.slope, skipped - 1));
          y = Low16(to - 1);
        }
      }
      // The bounds are read once: the action's byte stores could alias any
      // of them as far as the compiler knows, and it would read them again
      // on every row.
      const Coord backwardEnd = c[backward.end].y;
      const Coord forwardEnd = c[forward.end].y;
      const Coord lastRow = rows.last < surfaceHeight ? rows.last : surfaceHeight;
      do {
        if (y < 0 || y > lastRow) return;
        if (y >= rows.first) action(y, backward, forward);
        backward.x = WrapAdd(backward.x, backward.slope);
        forward.x = WrapAdd(forward.x, forward.slope);
        y = Add16(y, 1);
      } while (y < backwardEnd && y < forwardEnd);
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

// The whole surface: rows 0 to surfaceHeight.
template <class RowAction>
void WalkEdges(const TriangleQF& triangle, Coord surfaceHeight, RowAction action) {
  WalkEdges(triangle, surfaceHeight, RowsQF{0, surfaceHeight}, action);
}
