// SPDX-License-Identifier: MIT
#include "model/winding.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace model {

// Works out and changes which way faces point, purely through the order of their corners;
// positions are never touched. Swapping corners 1 and 2 negates the cross product that FaceNormal
// returns, and every reversal here is that swap. FixWinding walks each connected piece breadth
// first over shared edges, turning neighbours to agree with the face it came from, and then turns
// the whole piece if its signed volume is negative.
Vec3 FaceNormal(const Mesh& mesh, const Face& face) {
  const Vec3 a = mesh.positions[face.corners[0]];
  return Cross(mesh.positions[face.corners[1]] - a, mesh.positions[face.corners[2]] - a);
}

void FlipWinding(Mesh& mesh) {
  for (Face& face : mesh.faces) std::swap(face.corners[1], face.corners[2]);
}

void DoubleSide(Mesh& mesh) {
  // Taken before the loop appends, so that the copies are not copied in turn.
  const size_t count = mesh.faces.size();
  mesh.faces.reserve(count * 2);
  for (size_t f = 0; f < count; ++f) {
    Face back = mesh.faces[f];
    std::swap(back.corners[1], back.corners[2]);
    mesh.faces.push_back(back);
  }
}

namespace {

// Edges by their two vertices, smaller first; each edge lists the faces that
// have it.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
  // Both directions of an edge give one key: (7, 3) and (3, 7) both become 3 in the high half and
  // 7 in the low.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Whether the face runs from a to b (rather than from b to a).
bool Runs(const Face& face, uint32_t a, uint32_t b) {
  // The remainder closes the loop, so the edge from corner 2 back to corner 0 is tested too.
  for (int i = 0; i < 3; ++i) {
    if (face.corners[i] == a && face.corners[(i + 1) % 3] == b) return true;
  }
  return false;
}

}  // namespace

int64_t FixWinding(Mesh& mesh) {
  const size_t count = mesh.faces.size();
  std::unordered_map<uint64_t, std::vector<uint32_t>> edges;
  edges.reserve(count * 2);
  for (uint32_t f = 0; f < count; ++f) {
    const auto& c = mesh.faces[f].corners;
    for (int i = 0; i < 3; ++i) edges[EdgeKey(c[i], c[(i + 1) % 3])].push_back(f);
  }

  std::vector<int32_t> piece(count, -1);
  std::vector<uint8_t> flipped(count, 0);
  std::vector<uint32_t> queue;
  int64_t reversed = 0;
  int32_t pieces = 0;
  for (uint32_t seed = 0; seed < count; ++seed) {
    if (piece[seed] >= 0) continue;
    const int32_t id = pieces++;
    // The queue is walked by index and never popped; assigning drops the previous piece's faces.
    queue.assign(1, seed);
    piece[seed] = id;
    std::vector<uint32_t> members;
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t f = queue[head];
      members.push_back(f);
      const Face& face = mesh.faces[f];
      for (int i = 0; i < 3; ++i) {
        const uint32_t a = face.corners[i];
        const uint32_t b = face.corners[(i + 1) % 3];
        const std::vector<uint32_t>& around = edges[EdgeKey(a, b)];
        // One face means an open border and more than two a branching edge; neither tells how a
        // neighbour should run.
        if (around.size() != 2) continue;
        // A face that repeats a corner can be listed twice on one edge; other is then the face
        // itself, which already has its piece and is passed over.
        const uint32_t other = around[0] == f ? around[1] : around[0];
        if (piece[other] >= 0) continue;
        // A consistent neighbour runs the shared edge from b to a.
        if (Runs(mesh.faces[other], a, b)) {
          std::swap(mesh.faces[other].corners[1], mesh.faces[other].corners[2]);
          // Toggled rather than set: a face turned here and again with its whole piece is back as
          // it was, and is not counted.
          flipped[other] ^= 1;
        }
        piece[other] = id;
        queue.push_back(other);
      }
    }
    // The volume the piece encloses, about its own centre, tells outward
    // from inward.
    Vec3 centre;
    for (const uint32_t f : members) {
      for (const uint32_t v : mesh.faces[f].corners) centre = centre + mesh.positions[v];
    }
    // Each vertex weighs once for every face that uses it. The seed is always a member, so the
    // divisor is not zero.
    centre = centre * (1.0 / (3.0 * static_cast<double>(members.size())));
    double volume = 0;
    for (const uint32_t f : members) {
      const auto& c = mesh.faces[f].corners;
      // The sum is six times the signed volume, but only its sign is used. A flat piece gives
      // about zero, and at exactly zero it keeps the direction of its seed.
      volume += Dot(mesh.positions[c[0]] - centre,
                    Cross(mesh.positions[c[1]] - centre, mesh.positions[c[2]] - centre));
    }
    if (volume < 0) {
      for (const uint32_t f : members) {
        std::swap(mesh.faces[f].corners[1], mesh.faces[f].corners[2]);
        flipped[f] ^= 1;
      }
    }
  }
  for (const uint8_t f : flipped) reversed += f;
  return reversed;
}

}  // namespace model
