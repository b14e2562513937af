// SPDX-License-Identifier: MIT
#include "geometry/camera_pass.h"

#include <cstddef>

#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "scene/stride_prefetch.h"

namespace geometry {

void ZClipAndProject(LatticeQF* lattice, Coord width, Coord height, int32_t focal, uint32_t visit) {
  // The halves are whole numbers: 481 by 361 gives 240 and 180.
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  bool twice = false;
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    StridePrefetchQF ahead;
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      TriangleQF* t = node->item;
      // The clip reads the corners, at the record's end.
      ahead.Step(node, t, offsetof(TriangleQF, vertices));
      // Must be read before the mark is set: a triangle met for the second time already carries
      // this pass's mark. The flag spans all meshes, so one shared by two meshes is found too.
      twice = twice || t->visit == visit;
      t->visit = visit;
      // The clip comes first, as the projection works on the polygon it leaves.
      ZClipTriangle(t);
      ProjectTriangle(*t, halfWidth, halfHeight, focal);
    }
  }
  if (twice) {
    ZClip(lattice);
    Project(lattice, width, height, focal);
    return;
  }
  ProjectOrigins(lattice, width, height, focal);
}

}  // namespace geometry
