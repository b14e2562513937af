// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scene/triangle.h"

// The plane through a triangle's first three corners, in camera space:
// (nx, ny, nz) = (P1 - P0) x (P2 - P0) and d = -(n . P0). Products of three
// 16-bit coordinates do not fit 32 bits beyond +-447, so the plane and the
// side values are formed in 64 bits.
struct PlaneQF {
  int64_t nx, ny, nz, d;

  static PlaneQF Of(const TriangleQF& triangle) {
    const VertexQF& p0 = *triangle.vertices[0];
    const VertexQF& p1 = *triangle.vertices[1];
    const VertexQF& p2 = *triangle.vertices[2];
    const int64_t x0 = p0.wx, y0 = p0.wy, z0 = p0.wz;
    const int64_t x1 = p1.wx, y1 = p1.wy, z1 = p1.wz;
    const int64_t x2 = p2.wx, y2 = p2.wy, z2 = p2.wz;
    PlaneQF plane{};
    plane.nx = y0 * (z1 - z2) + y1 * (z2 - z0) + y2 * (z0 - z1);
    plane.ny = z0 * (x1 - x2) + z1 * (x2 - x0) + z2 * (x0 - x1);
    plane.nz = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
    plane.d = -(x0 * (y1 * z2 - y2 * z1) + x1 * (y2 * z0 - y0 * z2) + x2 * (y0 * z1 - y1 * z0));
    return plane;
  }

  // Zero on the plane; at the viewer (the origin) it equals d.
  int64_t Side(const VertexQF& v) const { return nx * v.wx + ny * v.wy + nz * v.wz + d; }
};
