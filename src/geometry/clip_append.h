// SPDX-License-Identifier: MIT
#pragma once

#include "scene/vertex.h"

// The output of one clipping pass: a fixed array of vertices and the count
// appended so far. A non-convex polygon can produce more corners than the
// array holds; the pass then stops at that vertex and reports the overflow,
// and the triangle is left without a polygon.
struct ClipOutputQF {
  VertexQF* vertices;
  int capacity;
  int count = 0;
  bool overflow = false;

  // The slot for the next vertex, or null (and overflow) when the array is
  // full.
  VertexQF* Next() {
    if (count >= capacity) {
      overflow = true;
      return nullptr;
    }
    return &vertices[count++];
  }
};

// A double truncated toward zero and stored into a 16-bit field. Values out of
// the 32-bit range give the x86 conversion's "integer indefinite" first.
inline Coord TruncToCoord(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return Low16(INT32_MIN);
  return Low16(static_cast<int32_t>(v));
}
