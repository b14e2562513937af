// SPDX-License-Identifier: MIT
// A frame of a regular scene with its stages fused. The scene ends exactly
// as the stages in turn leave it, byte for byte and list for list:
//
//   - Each triangle is reached once by the lattices' walk and registered
//     once (the layout's check), so the stages in turn take it through
//     ZClip and Project with its lattice and through XYClip and Extents with
//     the registry, once each; none of them reads another triangle. Run on
//     it one after the other while its lattice is walked, they leave it the
//     same, as they leave the covered rectangles Bounds reads.
//   - The depth order and the overlap pass read each triangle's key and box
//     and, for a pair at one depth, its corners; they are gathered by walk
//     number and the order is kept as walk numbers (geometry::FrameOrderQF).
//   - Back faces go no further than the walk. Whether a triangle draws
//     depends on its own corners and clip polygon only, both final once the
//     walk has passed it, and the draw is the one stage that asks: so the
//     walk marks it, and the draw never reads a triangle that draws nothing.
//     The order still holds every triangle, back faces among them, since the
//     overlap pass exchanges neighbours whatever they face and the next
//     frame's order starts from this one's.
#include <algorithm>
#include <typeinfo>

#include "geometry/depth_order.h"
#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "geometry/record_prefetch.h"
#include "geometry/screen_clip.h"
#include "render/render.h"
#include "render/texture_fill.h"

namespace {

// How many walk numbers ahead the walks ask for a triangle's record.
constexpr uint32_t kAhead = 6;

// Widens a covered rectangle by a triangle's box.
void Cover(MeshQF::CoveredQF& covered, const TriangleQF& t) {
  if (!covered.any) {
    covered = MeshQF::CoveredQF{false, true, t.minX, t.minY, t.maxX, t.maxY};
    return;
  }
  covered.left = std::min(covered.left, t.minX);
  covered.top = std::min(covered.top, t.minY);
  covered.right = std::max(covered.right, t.maxX);
  covered.bottom = std::max(covered.bottom, t.maxY);
}

// Whether the lattice and its meshes morph as LatticeQF and MeshQF do, and
// not as some class made from them that does more.
bool MorphsPlainly(LatticeQF& lattice) {
  if (typeid(lattice) != typeid(LatticeQF)) return false;
  for (Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next()) {
    if (typeid(*mesh->item) != typeid(MeshQF)) return false;
  }
  return true;
}

// The lattice's Morph and Unimatrix with one walk over each mesh's vertices
// for the two. Morph rebuilds the lattice's matrix and origin and then each
// mesh's in list order, transforming its vertices on the way; no matrix or
// origin reads a vertex, so the matrices may all come first. Then each
// vertex's transformed position (the mesh's matrix on its model position)
// and its camera position (the mesh origin's plus that) are written
// together: a vertex listed in two meshes ends with the last one's, as it
// does when all the transforms precede all the placements.
void MorphAndPlace(LatticeQF& lattice) {
  lattice.MorphQF::Morph();
  for (Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next())
    mesh->item->MorphQF::Morph();
  for (Frame<MeshQF>* node = lattice.meshes; node != nullptr; node = node->Next()) {
    const MeshQF& mesh = *node->item;
    const VertexQF& o = *mesh.origin;
    for (Applicant<VertexQF>* v = mesh.vertices; v != nullptr; v = v->Next()) {
      VertexQF& p = *v->item;
      const Coord x = p.mx, y = p.my, z = p.mz;
      p.tx = TransformComponent(mesh.matrix, x, y, z, 0);
      p.ty = TransformComponent(mesh.matrix, x, y, z, 1);
      p.tz = TransformComponent(mesh.matrix, x, y, z, 2);
      p.wx = Add16(o.wx, p.tx);
      p.wy = Add16(o.wy, p.ty);
      p.wz = Add16(o.wz, p.tz);
    }
  }
}

}  // namespace

bool RenderQF::Draws(const TriangleQF& t) {
  if (t.clipCount < 3) return false;
  if (t.vertexCount > 2 && BackfaceValue(t) <= 0) return false;
  const int32_t mode = ModeOf(t);
  if (mode == TextureQF::kTexture) return TextureDrawable(t);
  return mode == TextureQF::kWireframe || mode == TextureQF::kPolygon;
}

RenderQF::Fused RenderQF::FusedFrame() {
  if (pool.Size() > 1) return Fused::kNotFused;
  if (!layout.Matches(*this)) {
    if (!layout.Build(*this)) return Fused::kNotFused;
    frameOrder.Start(layout.registryOrder.data(), layout.Count());
    if (draws.size() < layout.Count()) draws.resize(layout.Count());
  }
  if (!layout.Regular()) return Fused::kNotFused;

  TriangleQF* const* all = layout.triangles.data();
  uint32_t* keys = frameOrder.Keys();
  geometry::BoxQF* boxes = frameOrder.Boxes();
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  VertexQF scratch[geometry::kScratchSize];
  for (const geometry::FrameLayoutQF::LatticeSpan& span : layout.lattices) {
    LatticeQF* lattice = span.lattice;
    if (MorphsPlainly(*lattice)) {
      MorphAndPlace(*lattice);
    } else {
      lattice->Morph();
      Unimatrix(lattice);
    }
    StageDone(Stage::kTransform);
    for (uint32_t m = span.firstMesh; m < span.endMesh; ++m) {
      const geometry::FrameLayoutQF::MeshSpan& mesh = layout.meshes[m];
      MeshQF::CoveredQF covered;
      for (uint32_t j = mesh.first; j < mesh.end; ++j) {
        if (j + kAhead < mesh.end) {
          geometry::PrefetchHead(all[j + kAhead]);
          __builtin_prefetch(layout.nodes[j + kAhead]);
        }
        // A list changed since the layout was made: the stages in turn
        // make this frame again from the start, and the next one builds
        // the layout anew.
        if (!layout.NodeHolds(j, mesh.end)) {
          layout.Forget();
          return Fused::kNotFused;
        }
        TriangleQF& t = *all[j];
        geometry::ZClipTriangle(&t);
        geometry::ProjectTriangle(t, halfWidth, halfHeight, focalLength);
        geometry::XYClipFast(&t, width, height, scratch);
        geometry::ExtentsOf(t);
        keys[j] = geometry::DepthSortQF::KeyOf(t);
        boxes[j] = geometry::BoxQF{t.minX, t.maxX, t.minY, t.maxY};
        draws[j] = Draws(t) ? 1 : 0;
        if (t.clipCount > 0) Cover(covered, t);
      }
      // Known only once the frame is done (below).
      mesh.mesh->covered = covered;
    }
    geometry::ProjectOrigins(lattice, width, height, focalLength);
    StageDone(Stage::kNearClip);
    StageDone(Stage::kProject);
    if (StopAsked()) return Fused::kStopped;
  }
  StageDone(Stage::kScreenClip);
  StageDone(Stage::kExtents);
  if (StopAsked()) return Fused::kStopped;

  frameOrder.Sort();
  StageDone(Stage::kOrder);
  if (StopAsked()) return Fused::kStopped;
  frameOrder.Exchange(all);
  // The registry takes the new order; a registry changed since the layout
  // was made sends the frame to the stages in turn, which make it again.
  if (!layout.WriteOrder(*this, frameOrder.Previous(), frameOrder.Order())) {
    layout.Forget();
    ForgetCovered();
    return Fused::kNotFused;
  }
  frameOrder.Keep();
  StageDone(Stage::kExchange);
  for (const geometry::FrameLayoutQF::MeshSpan& mesh : layout.meshes) mesh.mesh->covered.known = true;
  if (StopAsked()) return Fused::kStopped;

  const uint32_t* order = frameOrder.Previous();  // the one just kept
  const size_t n = frameOrder.Count();
  const RowsQF rows{0, height};
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && draws[order[i + kAhead]] != 0) geometry::PrefetchHead(all[order[i + kAhead]]);
    const uint32_t j = order[i];
    if (draws[j] != 0) Rasterise(all[j], rows);
  }
  lastBands = 1;
  StageDone(Stage::kDraw);
  return Fused::kDrawn;
}
