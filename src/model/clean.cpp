// SPDX-License-Identifier: MIT
#include "model/clean.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "model/winding.h"

namespace model {

namespace {

// Filters a mesh in place: CleanFaces compacts the face list, and JoinIdenticalVertices compacts
// the vertex arrays and renumbers the corners. Both write at a kept index that never passes the
// read index, so no unread element is overwritten. A face is tested for its indices, then its
// positions, then its area, because positions can be read only through valid indices; it counts
// under the first reason met.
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
    // The negated comparison also drops a face whose normal holds a NaN, which a plain <= 0 would
    // let through.
    if (!(Dot(n, n) > 0)) {
      ++drops->degenerate;
      continue;
    }
    mesh.faces[kept++] = face;
  }
  mesh.faces.resize(kept);
}

int64_t JoinIdenticalVertices(Mesh& mesh) {
  const size_t count = mesh.positions.size();
  const bool hasColors = mesh.colors.size() == count;
  const bool hasUvs = mesh.uvs.size() == count;
  // Each vertex's bytes as its key; -0 and +0 are told apart, which only
  // keeps two vertices that could have been one.
  constexpr size_t kKey = sizeof(Vec3) + sizeof(Rgb) + sizeof(Uv);
  // The map below holds views into this buffer, so it must keep its size and outlive the map.
  // Missing colours or texture coordinates stay zero bytes in every key and so never tell two
  // vertices apart.
  std::vector<char> keys(count * kKey, 0);
  for (size_t i = 0; i < count; ++i) {
    char* key = keys.data() + i * kKey;
    std::memcpy(key, &mesh.positions[i], sizeof(Vec3));
    if (hasColors) std::memcpy(key + sizeof(Vec3), &mesh.colors[i], sizeof(Rgb));
    if (hasUvs) std::memcpy(key + sizeof(Vec3) + sizeof(Rgb), &mesh.uvs[i], sizeof(Uv));
  }
  std::unordered_map<std::string_view, uint32_t> first;
  first.reserve(count);
  std::vector<uint32_t> moved(count);
  uint32_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // For positions A, B, A this gives moved = 0, 1, 0 and kept = 2: the third vertex finds the
    // first one's new number.
    const auto [at, fresh] = first.emplace(std::string_view(keys.data() + i * kKey, kKey), kept);
    moved[i] = at->second;
    if (!fresh) continue;
    mesh.positions[kept] = mesh.positions[i];
    if (hasColors) mesh.colors[kept] = mesh.colors[i];
    if (hasUvs) mesh.uvs[kept] = mesh.uvs[i];
    ++kept;
  }
  mesh.positions.resize(kept);
  if (hasColors) mesh.colors.resize(kept);
  if (hasUvs) mesh.uvs.resize(kept);
  for (Face& face : mesh.faces) {
    // A corner at or past count has no entry in moved. It keeps its number, which stays out of
    // range because the arrays only shrink.
    for (uint32_t& corner : face.corners) corner = corner < count ? moved[corner] : corner;
  }
  return static_cast<int64_t>(count - kept);
}

}  // namespace model
