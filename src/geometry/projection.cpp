// SPDX-License-Identifier: MIT
#include "geometry/projection.h"

#include <algorithm>

namespace geometry {

// Turns camera-space points into screen positions by a perspective divide about the surface's
// centre. Origins keep their camera coordinates and get sx and sy beside them, while clip polygons
// are overwritten in place, so ZClip must rebuild them before each projection. The quotient
// truncates toward zero before half is added: c = -100, z = 150, focal = 200, half = 160 gives
// -133 + 160 = 27.
Coord ProjectCoordinate(Coord c, Coord z, Coord half, int32_t focal) {
  int32_t q = static_cast<int32_t>(c) * focal;
  if (z != 0) q /= z;
  q += half;
  return static_cast<Coord>(std::clamp<int32_t>(q, INT16_MIN, INT16_MAX));
}

namespace {

// Origins do not pass through the near clip, so their depth may be 0, which skips the divide, or
// negative, which mirrors the point about the centre.
void ProjectOrigin(VertexQF* origin, Coord halfWidth, Coord halfHeight, int32_t focal) {
  origin->sx = ProjectCoordinate(origin->wx, origin->wz, halfWidth, focal);
  origin->sy = ProjectCoordinate(origin->wy, origin->wz, halfHeight, focal);
}

}  // namespace

void ProjectTriangle(TriangleQF& triangle, Coord halfWidth, Coord halfHeight, int32_t focal) {
  for (int k = 0; k < triangle.clipCount; ++k) {
    VertexQF& v = triangle.clip[k];
    // Only x and y are replaced; z stays the camera depth, so both divides use the same value.
    v.x = ProjectCoordinate(v.x, v.z, halfWidth, focal);
    v.y = ProjectCoordinate(v.y, v.z, halfHeight, focal);
  }
}

void ProjectOrigins(LatticeQF* lattice, Coord width, Coord height, int32_t focal) {
  // Integer halves: a last column of 319 puts the centre at 159.
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  ProjectOrigin(lattice->origin, halfWidth, halfHeight, focal);
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    ProjectOrigin(mesh->item->origin, halfWidth, halfHeight, focal);
  }
}

void Project(LatticeQF* lattice, Coord width, Coord height, int32_t focal) {
  // ZClip makes the same call before it, too, changes the clip polygons; ProjectOrigins leaves
  // them alone and does not.
  lattice->ForgetCovered();
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  ProjectOrigin(lattice->origin, halfWidth, halfHeight, focal);
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    ProjectOrigin(mesh->item->origin, halfWidth, halfHeight, focal);
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      ProjectTriangle(*node->item, halfWidth, halfHeight, focal);
    }
  }
}

}  // namespace geometry
