// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "scene/block_pool.h"
#include "scene/fixed.h"

// One point with a coordinate set for each stage that handles it.
//
// Every field starts at zero, so a field that no stage has written yet reads
// the same on every run.
struct VertexQF {
  // Defined position; in a clip vertex the camera-space position after the
  // near-plane clip, whose x and y the projection replaces by the screen point.
  Coord x = 0, y = 0, z = 0;
  // Model position in the owning mesh's (or owner's) frame.
  Coord mx = 0, my = 0, mz = 0;
  // Transformed position; in a clip vertex tx and ty carry the texture
  // coordinates u and v.
  Coord tx = 0, ty = 0, tz = 0;
  // World (camera-space) position.
  Coord wx = 0, wy = 0, wz = 0;
  // 2-D point: texture coordinates of a texture point, screen point of an
  // origin.
  Coord sx = 0, sy = 0;

  VertexQF() = default;
  // A mesh vertex: defined, model and world positions at (x, y, z).
  VertexQF(Coord px, Coord py, Coord pz)
      : x(px), y(py), z(pz), mx(px), my(py), mz(pz), wx(px), wy(py), wz(pz) {}
  // A texture point at texel (u, v).
  VertexQF(Coord u, Coord v) : sx(u), sy(v) {}

  // Vertices come from a pool of their own, back to back: see BlockPoolQF.
  static void* operator new(size_t /*size*/) { return PoolOf<VertexQF>().Take(); }
  static void operator delete(void* block) { PoolOf<VertexQF>().Give(block); }
};
