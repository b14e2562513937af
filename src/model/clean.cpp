#include "model/clean.h"

#include <cmath>

#include "model/winding.h"

namespace model {

namespace {

bool Finite(Vec3 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

void CleanFaces(Mesh& mesh, DropCounts* drops) {
  size_t kept = 0;
  const size_t vertices = mesh.positions.size();
  for (const Face& face : mesh.faces) {
    bool inside = true;
    for (const uint32_t corner : face.corners) inside = inside && corner < vertices;
    if (!inside) {
      ++drops->badIndices;
      continue;
    }
    bool finite = true;
    for (const uint32_t corner : face.corners) finite = finite && Finite(mesh.positions[corner]);
    if (!finite) {
      ++drops->nonFinite;
      continue;
    }
    const Vec3 n = FaceNormal(mesh, face);
    if (!(Dot(n, n) > 0)) {
      ++drops->degenerate;
      continue;
    }
    mesh.faces[kept++] = face;
  }
  mesh.faces.resize(kept);
}

}  // namespace model
