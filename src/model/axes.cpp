// SPDX-License-Identifier: MIT
#include "model/axes.h"

namespace model {

Vec3 ToRendererAxes(Vec3 p, Up up) {
  if (up == Up::kZ) p = Vec3{p.x, p.z, -p.y};
  return Vec3{p.x, -p.y, -p.z};
}

void MapAxes(Mesh& mesh, Up up) {
  for (Vec3& p : mesh.positions) p = ToRendererAxes(p, up);
}

Vec3 FromViewerFrame(Vec3 direction) {
  return ToRendererAxes(direction, Up::kY);
}

}  // namespace model
