// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "scene/triangle.h"

// Requests to the memory for the parts of a triangle that a walk will read
// a few steps on. They change nothing and read nothing; a walk over a scene
// larger than the cache waits less.
namespace geometry {

// The head (texture, counts, extents) and the start of the clip polygon.
inline void PrefetchHead(const TriangleQF* t) {
  const auto* bytes = reinterpret_cast<const char*>(t);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + 64);
  __builtin_prefetch(bytes + 127);
}

// The first three clip vertices (and the texture pointer before them), which
// a rasteriser reads of a triangle of three corners.
inline void PrefetchClip(const TriangleQF* t) {
  const auto* bytes = reinterpret_cast<const char*>(t);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + offsetof(TriangleQF, clip) + 3 * sizeof(VertexQF) - 1);
}

// The corner pointers, at the record's start.
inline void PrefetchCornerPointers(const TriangleQF* t) {
  __builtin_prefetch(&t->vertices[0]);
  __builtin_prefetch(&t->vertices[2]);
}

// The first three corners, which the plane and back-face tests read; the
// corner pointers must be in the cache already to be worth it.
inline void PrefetchCorners(const TriangleQF* t) {
  for (int i = 0; i < 3; ++i) __builtin_prefetch(t->vertices[i]);
}

}  // namespace geometry
