// SPDX-License-Identifier: MIT
#include "geometry/camera_pass.h"

#include <cstddef>

#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "io/interrupt.h"
#include "scene/stride_prefetch.h"

namespace geometry {

bool ZClipAndProject(LatticeQF* lattice, Coord width, Coord height, uint32_t visit) {
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  bool twice = false;
  uint32_t seen = 0;
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    StridePrefetchQF ahead;
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      // A request to stop ends the frame here; it is never shown.
      if ((++seen & 4095) == 0 && io::InterruptRequested()) return false;
      TriangleQF* t = node->item;
      // The clip reads the corners, at the record's end.
      ahead.Step(node, t, offsetof(TriangleQF, vertices));
      twice = twice || t->visit == visit;
      t->visit = visit;
      ZClipTriangle(t);
      ProjectTriangle(*t, halfWidth, halfHeight);
    }
  }
  if (twice) {
    ZClip(lattice);
    if (io::InterruptRequested()) return false;
    Project(lattice, width, height);
    return !io::InterruptRequested();
  }
  ProjectOrigins(lattice, width, height);
  return true;
}

}  // namespace geometry
