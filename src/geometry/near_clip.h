// SPDX-License-Identifier: MIT
#pragma once

#include "scene/lattice.h"

namespace geometry {

// The near plane: a camera-space point is in front of it when z >= kNearPlane.
inline constexpr Coord kNearPlane = 80;

// Rebuilds the clip polygon of every triangle of every mesh of the lattice:
// the camera-space corners cut against the near plane (Sutherland-Hodgman,
// one pass), texture coordinates carried for texture-mapped triangles.
void ZClip(LatticeQF* lattice);

// One triangle's polygon; exposed for tests.
void ZClipTriangle(TriangleQF* triangle);

}  // namespace geometry
