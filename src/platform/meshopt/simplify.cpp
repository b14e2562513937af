// SPDX-License-Identifier: MIT
#include "platform/meshopt/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <map>
#include <vector>

// Thins a mesh one texture at a time: corners are grouped by texture, each group is simplified
// against the same flattened positions, and the surviving triangles get their group's texture
// back. A target of zero or less, or one already met, returns 0 and leaves the mesh alone. Only
// the face list is replaced; the vertices stay, so corner indices remain valid.
int64_t SimplifyMesh(model::Mesh& mesh, int64_t target) {
  const auto total = static_cast<int64_t>(mesh.faces.size());
  if (total <= target || target <= 0) return 0;
  std::vector<float> positions(mesh.positions.size() * 3);
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    positions[3 * i] = static_cast<float>(mesh.positions[i].x);
    positions[3 * i + 1] = static_cast<float>(mesh.positions[i].y);
    positions[3 * i + 2] = static_cast<float>(mesh.positions[i].z);
  }
  std::map<int32_t, std::vector<unsigned>> groups;  // texture -> corners
  for (const model::Face& face : mesh.faces) {
    std::vector<unsigned>& corners = groups[face.texture];
    corners.insert(corners.end(), face.corners.begin(), face.corners.end());
  }
  std::vector<model::Face> kept;
  for (auto& [texture, corners] : groups) {
    // Of 1000 faces with a target of 100, a group of 250 gets 25, or 75 corners.
    const auto faces = static_cast<int64_t>(corners.size() / 3);
    // Each group gets its share of the budget, at least one face.
    const auto want = static_cast<size_t>(std::max<int64_t>(1, faces * target / total)) * 3;
    std::vector<unsigned> out(corners.size());
    float error = 0;
    size_t count = meshopt_simplify(out.data(), corners.data(), corners.size(), positions.data(),
                                    mesh.positions.size(), 3 * sizeof(float), want, 0.02f, 0, &error);
    // The first pass may stop above the budget at its error limit of 0.02; the second starts again
    // from the original corners and overwrites out.
    if (count > want) {
      count = meshopt_simplifySloppy(out.data(), corners.data(), corners.size(), positions.data(),
                                     mesh.positions.size(), 3 * sizeof(float), want, 1.0f, &error);
    }
    for (size_t i = 0; i + 2 < count; i += 3) kept.push_back({{out[i], out[i + 1], out[i + 2]}, texture});
  }
  const int64_t removed = total - static_cast<int64_t>(kept.size());
  mesh.faces = std::move(kept);
  return removed;
}
