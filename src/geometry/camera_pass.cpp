#include "geometry/camera_pass.h"

#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "io/interrupt.h"

namespace geometry {
namespace {

// How many nodes ahead of the one worked on the walk asks for a triangle's
// fields: far enough for the memory to answer, near enough to stay cached.
constexpr int kAhead = 8;

// The fields the clip reads and writes: the head with the polygon's start,
// and the corners at the end.
void Prefetch(const TriangleQF* t) {
  const auto* bytes = reinterpret_cast<const char*>(t);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + 64);
  __builtin_prefetch(bytes + 127);
  __builtin_prefetch(reinterpret_cast<const char*>(&t->vertices[0]));
  __builtin_prefetch(reinterpret_cast<const char*>(&t->vertices[TriangleQF::kMaxCorners]) - 1);
}

}  // namespace

bool ZClipAndProject(LatticeQF* lattice, Coord width, Coord height, uint32_t visit) {
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  bool twice = false;
  uint32_t seen = 0;
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    Applicant<TriangleQF>* ahead = mesh->item->triangles;
    for (int i = 0; i < kAhead && ahead != nullptr; ++i) {
      Prefetch(ahead->item);
      ahead = ahead->Next();
    }
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      // A request to stop ends the frame here; it is never shown.
      if ((++seen & 4095) == 0 && io::InterruptRequested()) return false;
      if (ahead != nullptr) {
        Prefetch(ahead->item);
        ahead = ahead->Next();
      }
      TriangleQF* t = node->item;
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
