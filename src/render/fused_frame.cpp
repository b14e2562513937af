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
#include <array>
#include <atomic>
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

// Widens a covered rectangle by another.
void Join(MeshQF::CoveredQF& covered, const MeshQF::CoveredQF& other) {
  if (!other.any) return;
  if (!covered.any) {
    covered = other;
    return;
  }
  covered.left = std::min(covered.left, other.left);
  covered.top = std::min(covered.top, other.top);
  covered.right = std::max(covered.right, other.right);
  covered.bottom = std::max(covered.bottom, other.bottom);
}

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

// A vertex's transformed position (the mesh's matrix on its model position)
// and its camera position (the mesh origin's plus that), written together.
inline void TransformAndPlace(const MeshQF& mesh, VertexQF& p) {
  const VertexQF& o = *mesh.origin;
  const Coord x = p.mx, y = p.my, z = p.mz;
  p.tx = TransformComponent(mesh.matrix, x, y, z, 0);
  p.ty = TransformComponent(mesh.matrix, x, y, z, 1);
  p.tz = TransformComponent(mesh.matrix, x, y, z, 2);
  p.wx = Add16(o.wx, p.tx);
  p.wy = Add16(o.wy, p.ty);
  p.wz = Add16(o.wz, p.tz);
}

// What a frame's walk sees of the surface.
struct ScreenQF {
  Coord halfWidth, halfHeight;
  int32_t focal;
  Coord right, bottom;  // the clip window's last column and row
  bool window;          // whether they are width - 1 and height - 1 (no wrap)
};

// How far PassInFront took a triangle.
enum class Passed {
  kNot,        // not at all: a triangle for the stages one by one
  kProjected,  // clipped against the near plane and projected
  kMeasured,   // that, passed over by the screen clip, and its extents taken
};

// The near clip and the projection of one triangle, as ZClipTriangle and
// ProjectTriangle leave it, for the common case, three corners all in front
// of the near plane: the clip polygon is the corners in order, each with its
// texture point's coordinates when textured (0 for a point the texture
// lacks), projected. When all three then lie in the clip window, which the
// screen clip passes over, their extents too (ExtentsOf).
inline Passed PassInFront(TriangleQF& t, const ScreenQF& screen) {
  if (t.vertexCount != 3) return Passed::kNot;
  const VertexQF* corners[3] = {t.vertices[0], t.vertices[1], t.vertices[2]};
  for (const VertexQF* v : corners) {
    if (v->wz < geometry::kNearPlane) return Passed::kNot;
  }
  Coord x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    const VertexQF& v = *corners[k];
    geometry::ProjectPointInFront(v.wx, v.wy, v.wz, screen.halfWidth, screen.halfHeight, screen.focal, &x[k],
                                  &y[k]);
    z[k] = v.wz;
    VertexQF& out = t.clip[k];
    out.x = x[k];
    out.y = y[k];
    out.z = z[k];
  }
  if (IsTextured(t)) {
    const TextureQF& texture = *t.texture;
    for (int k = 0; k < 3; ++k) {
      const bool has = k < texture.pointCount;
      t.clip[k].tx = has ? texture.points[k]->sx : Coord{0};
      t.clip[k].ty = has ? texture.points[k]->sy : Coord{0};
    }
  }
  t.clipCount = 3;
  bool inside = screen.window;
  for (int k = 0; k < 3; ++k)
    inside = inside && x[k] >= 0 && x[k] <= screen.right && y[k] >= 0 && y[k] <= screen.bottom;
  if (!inside) return Passed::kProjected;
  t.minX = std::min({x[0], x[1], x[2]});
  t.maxX = std::max({x[0], x[1], x[2]});
  t.minY = std::min({y[0], y[1], y[2]});
  t.maxY = std::max({y[0], y[1], y[2]});
  t.minZ = std::min({z[0], z[1], z[2]});
  t.maxZ = std::max({z[0], z[1], z[2]});
  return Passed::kMeasured;
}

}  // namespace

// The lattice's Morph and Unimatrix with one walk over each mesh's vertices
// for the two. Morph rebuilds the lattice's matrix and origin and then each
// mesh's in list order, transforming its vertices on the way; no matrix or
// origin reads a vertex, so the matrices may all come first. Then each
// vertex is transformed and placed at once (TransformAndPlace), mesh after
// mesh: a vertex listed in two meshes ends with the last one's, as it does
// when all the transforms precede all the placements. The vertices of a
// mesh that lists none twice (the layout's check) are cut into parts for
// threads; false when a vertex node is not as the layout holds it.
bool RenderQF::MorphAndPlace(const geometry::FrameLayoutQF::LatticeSpan& span) {
  LatticeQF& lattice = *span.lattice;
  lattice.MorphQF::Morph();
  for (::Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next())
    mesh->item->MorphQF::Morph();
  for (uint32_t m = span.firstMesh; m < span.endMesh; ++m) {
    const geometry::FrameLayoutQF::MeshSpan& mesh = layout_.meshes[m];
    const uint32_t count = mesh.endVertex - mesh.firstVertex;
    int parts = Parts(count, VertexPerPart());
    if (parts > 1 && !layout_.Distinct(m)) parts = 1;
    if (parts == 1) {
      // On this thread the list itself is walked, whatever it holds now.
      for (Applicant<VertexQF>* v = mesh.mesh->vertices; v != nullptr; v = v->Next()) {
        TransformAndPlace(*mesh.mesh, *v->item);
      }
      continue;
    }
    std::atomic<bool> held{true};
    Parallel(parts, [&](int part) {
      const uint32_t a = mesh.firstVertex + static_cast<uint32_t>(uint64_t{count} * part / parts);
      const uint32_t b = mesh.firstVertex + static_cast<uint32_t>(uint64_t{count} * (part + 1) / parts);
      for (uint32_t k = a; k < b; ++k) {
        if (!layout_.VertexHolds(k, mesh.endVertex)) {
          held.store(false, std::memory_order_relaxed);
          return;
        }
        TransformAndPlace(*mesh.mesh, *layout_.vertices[k]);
      }
    });
    if (!held.load()) return false;
  }
  return true;
}

bool RenderQF::Draws(const TriangleQF& t) {
  if (t.clipCount < 3) return false;
  if (t.vertexCount > 2 && BackfaceValue(t) <= 0) return false;
  const int32_t mode = ModeOf(t);
  if (mode == TextureQF::kTexture) return TextureDrawable(t);
  return mode == TextureQF::kWireframe || mode == TextureQF::kPolygon;
}

// The walk over walk numbers [begin, end) of a lattice: every triangle's
// per-triangle stages, its key, box and flags, and each mesh's covered
// rectangle over those triangles into covered (one for each of the
// lattice's meshes). False when a list node is not as the layout holds it.
bool RenderQF::WalkTriangles(const geometry::FrameLayoutQF::LatticeSpan& span, uint32_t begin, uint32_t end,
                             MeshQF::CoveredQF* covered) {
  TriangleQF* const* all = layout_.triangles.data();
  geometry::WalkedQF* walked = frameOrder_.Walked();
  const Coord halfWidth = static_cast<Coord>(width / 2);
  const Coord halfHeight = static_cast<Coord>(height / 2);
  VertexQF scratch[geometry::kScratchSize];
  const int32_t right = static_cast<int32_t>(width) - 1;
  const int32_t bottom = static_cast<int32_t>(height) - 1;
  const ScreenQF screen{halfWidth,    halfHeight,    focalLength_,
                        Low16(right), Low16(bottom), Low16(right) == right && Low16(bottom) == bottom};
  for (uint32_t m = span.firstMesh; m < span.endMesh; ++m) {
    const geometry::FrameLayoutQF::MeshSpan& mesh = layout_.meshes[m];
    const uint32_t first = std::max(begin, mesh.first);
    const uint32_t last = std::min(end, mesh.end);
    // Kept here and written once: the parts' rectangles lie side by side.
    MeshQF::CoveredQF box;
    for (uint32_t j = first; j < last; ++j) {
      // The record and its node two steps ahead, the corners the record
      // names one step ahead.
      if (j + 2 * kAhead < last) {
        geometry::PrefetchHead(all[j + 2 * kAhead]);
        __builtin_prefetch(layout_.nodes[j + 2 * kAhead]);
      }
      if (j + kAhead < last) geometry::PrefetchCorners(all[j + kAhead]);
      if (!layout_.NodeHolds(j, mesh.end)) return false;
      TriangleQF& t = *all[j];
      const Passed passed = PassInFront(t, screen);
      if (passed == Passed::kNot) {
        geometry::ZClipTriangle(&t);
        geometry::ProjectTriangle(t, halfWidth, halfHeight, focalLength_);
      }
      if (passed != Passed::kMeasured) {
        geometry::XYClipFast(&t, width, height, scratch);
        geometry::ExtentsOf(t);
      }
      geometry::WalkedQF& found = walked[j];
      found.triangle = &t;
      found.key = geometry::DepthSortQF::KeyOf(t);
      found.box = geometry::BoxQF{t.minX, t.maxX, t.minY, t.maxY};
      // A triangle that draws carries its mode to the draw, which reckons
      // its cost by it.
      const uint8_t drawn = Draws(t) ? static_cast<uint8_t>(geometry::FrameOrderQF::kDraws |
                                                            ModeOf(t) << geometry::FrameOrderQF::kOwnShift)
                                     : 0;
      found.flags = static_cast<uint8_t>(drawn | geometry::FrameOrderQF::PlaneFlag(t));
      if (t.clipCount > 0) Cover(box, t);
    }
    covered[m - span.firstMesh] = box;
  }
  return true;
}

RenderQF::Fused RenderQF::FusedFrame() {
  if (!layout_.Matches(*this)) {
    if (!layout_.Build(*this)) return Fused::kNotFused;
    frameOrder_.Start(layout_.registryOrder.data(), layout_.Count());
    // Building the layout of a large scene is a stage of its own.
    if (StopAsked()) return Fused::kStopped;
  }
  if (!layout_.Regular()) return Fused::kNotFused;
  const size_t n = layout_.Count();
  const Plan plan = PlanFrame(n);
  if (plan.rouse) pool_.Rouse(plan.threads);
  if (drawOrder_.size() < n) {
    drawOrder_.resize(n);
    drawBoxes_.resize(n);
    drawFlags_.resize(n);
  }

  for (const geometry::FrameLayoutQF::LatticeSpan& span : layout_.lattices) {
    LatticeQF* lattice = span.lattice;
    if (MorphsPlainly(*lattice)) {
      if (!MorphAndPlace(span)) {
        layout_.Forget();
        return Fused::kNotFused;
      }
    } else {
      lattice->Morph();
      Unimatrix(lattice);
    }
    StageDone(Stage::kTransform);
    const uint32_t first =
        layout_.meshes.empty() || span.firstMesh == span.endMesh ? 0 : layout_.meshes[span.firstMesh].first;
    const uint32_t end = span.firstMesh == span.endMesh ? first : layout_.meshes[span.endMesh - 1].end;
    const size_t meshCount = span.endMesh - span.firstMesh;
    const int parts = Parts(end - first, WalkPerPart());
    if (coveredParts_.size() < static_cast<size_t>(parts) * meshCount) {
      coveredParts_.resize(static_cast<size_t>(parts) * meshCount);
    }
    for (size_t k = 0; k < static_cast<size_t>(parts) * meshCount; ++k)
      coveredParts_[k] = MeshQF::CoveredQF{};
    std::atomic<bool> held{true};
    Parallel(parts, [&](int part) {
      const uint32_t a = first + static_cast<uint32_t>(static_cast<uint64_t>(end - first) * part / parts);
      const uint32_t b =
          first + static_cast<uint32_t>(static_cast<uint64_t>(end - first) * (part + 1) / parts);
      if (!WalkTriangles(span, a, b, &coveredParts_[static_cast<size_t>(part) * meshCount])) {
        held.store(false, std::memory_order_relaxed);
      }
    });
    // A list changed since the layout was made: the stages in turn make
    // this frame again from the start, and the next one builds the layout
    // anew.
    if (!held.load()) {
      layout_.Forget();
      return Fused::kNotFused;
    }
    // Known only once the frame is done (below).
    for (size_t k = 0; k < meshCount; ++k) {
      MeshQF::CoveredQF covered;
      for (int part = 0; part < parts; ++part)
        Join(covered, coveredParts_[static_cast<size_t>(part) * meshCount + k]);
      layout_.meshes[span.firstMesh + k].mesh->covered = covered;
    }
    geometry::ProjectOrigins(lattice, width, height, focalLength_);
    StageDone(Stage::kNearClip);
    StageDone(Stage::kProject);
    if (StopAsked()) return Fused::kStopped;
  }
  StageDone(Stage::kScreenClip);
  StageDone(Stage::kExtents);
  if (StopAsked()) return Fused::kStopped;

  const int sortParts = Parts(n, OrderPerPart());
  Parallel(sortParts, [&](int part) { frameOrder_.SortCount(part, sortParts); });
  if (frameOrder_.SortPlan(sortParts)) {
    Parallel(sortParts, [&](int part) { frameOrder_.SortScatter(part, sortParts); });
    Parallel(sortParts, [&](int part) { frameOrder_.SortCountHigh(part, sortParts); });
    frameOrder_.SortPlanHigh(sortParts);
    Parallel(sortParts, [&](int part) { frameOrder_.SortScatterHigh(part, sortParts); });
  }
  StageDone(Stage::kOrder);
  if (StopAsked()) return Fused::kStopped;

  frameOrder_.ExchangePlan(sortParts);
  Parallel(sortParts, [&](int part) { frameOrder_.Exchange(part); });
  // The registry takes the new order; a registry changed since the layout
  // was made sends the frame to the stages in turn, which make it again.
  std::array<geometry::FrameLayoutQF::Written, geometry::FrameOrderQF::kMaxParts> written{};
  std::atomic<bool> held{layout_.HeadHolds(*this)};
  if (held.load()) {
    Parallel(sortParts, [&](int part) {
      const size_t a = n * static_cast<size_t>(part) / static_cast<size_t>(sortParts);
      const size_t b = n * static_cast<size_t>(part + 1) / static_cast<size_t>(sortParts);
      if (!layout_.WriteOrder(a, b, frameOrder_.Order(), frameOrder_.Walked(), geometry::FrameOrderQF::kDraws,
                              drawOrder_.data(), drawBoxes_.data(), drawFlags_.data(),
                              &written[static_cast<size_t>(part)])) {
        held.store(false, std::memory_order_relaxed);
      }
    });
  }
  if (!held.load()) {
    for (int part = 0; part < sortParts; ++part) {
      layout_.RestoreOrder(n * static_cast<size_t>(part) / static_cast<size_t>(sortParts),
                           written[static_cast<size_t>(part)].written, frameOrder_.Previous());
    }
    layout_.Forget();
    ForgetCovered();
    return Fused::kNotFused;
  }
  frameOrder_.Keep();
  StageDone(Stage::kExchange);
  for (const geometry::FrameLayoutQF::MeshSpan& mesh : layout_.meshes) mesh.mesh->covered.known = true;
  if (StopAsked()) return Fused::kStopped;

  // The parts' lists, one after the other, are the frame's draw list.
  drawParts_ = sortParts;
  for (int part = 0; part < sortParts; ++part) {
    drawStarts_[static_cast<size_t>(part)] = n * static_cast<size_t>(part) / static_cast<size_t>(sortParts);
    drawCounts_[static_cast<size_t>(part)] = written[static_cast<size_t>(part)].listed;
  }
  DrawListed();
  StageDone(Stage::kDraw);
  return Fused::kDrawn;
}

void RenderQF::DrawListed() {
  // Each triangle's cost, spread evenly over its rows: the rows' work as a
  // difference array, so a triangle adds in two places.
  const int32_t surfaceRows = static_cast<int32_t>(height) + 1;
  if (rowWork_.size() < static_cast<size_t>(surfaceRows) + 1)
    rowWork_.resize(static_cast<size_t>(surfaceRows) + 1);
  std::fill(rowWork_.begin(), rowWork_.begin() + surfaceRows + 1, 0);
  int64_t work = 0;
  for (int part = 0; part < drawParts_; ++part) {
    const size_t start = drawStarts_[static_cast<size_t>(part)];
    for (size_t i = start; i < start + drawCounts_[static_cast<size_t>(part)]; ++i) {
      const geometry::BoxQF& box = drawBoxes_[i];
      const int64_t cost = DrawCost(drawFlags_[i] >> geometry::FrameOrderQF::kOwnShift, box);
      work += cost;
      const int32_t top = std::clamp<int32_t>(box.minY, 0, surfaceRows - 1);
      const int32_t bottom = std::clamp<int32_t>(box.maxY, top, surfaceRows - 1);
      const int64_t perRow = cost / (bottom - top + 1);
      rowWork_[static_cast<size_t>(top)] += perRow;
      rowWork_[static_cast<size_t>(bottom) + 1] -= perRow;
    }
  }
  const int bands = DrawBands(work);
  lastBands_ = bands;
  if (bands <= 1) {
    const RowsQF rows{0, height};
    for (int part = 0; part < drawParts_; ++part) {
      TriangleQF* const* list = drawOrder_.data() + drawStarts_[static_cast<size_t>(part)];
      const size_t count = drawCounts_[static_cast<size_t>(part)];
      for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) geometry::PrefetchClip(list[i + kAhead]);
        Rasterise(list[i], rows);
      }
    }
    return;
  }
  // Bands of about equal work: band b starts at the first row whose work
  // before it reaches b shares of the whole.
  int64_t running = 0, before = 0;
  int band = 1;
  bandStarts_[0] = 0;
  for (int32_t row = 0; row < surfaceRows && band < bands; ++row) {
    running += rowWork_[static_cast<size_t>(row)];
    before += running;
    while (band < bands && before * bands >= work * band) bandStarts_[static_cast<size_t>(band++)] = row + 1;
  }
  while (band <= bands) bandStarts_[static_cast<size_t>(band++)] = surfaceRows;
  // Band b draws, in list order, the triangles whose rows reach its own,
  // on its own rows. A second cursor runs kAhead of its triangles ahead and
  // asks for their records.
  Parallel(bands, [&](int b) {
    const int32_t first = bandStarts_[static_cast<size_t>(b)];
    const int32_t last = bandStarts_[static_cast<size_t>(b) + 1] - 1;
    if (first > last) return;
    const RowsQF mine{Low16(first), Low16(last)};
    for (int part = 0; part < drawParts_; ++part) {
      const size_t start = drawStarts_[static_cast<size_t>(part)];
      const size_t end = start + drawCounts_[static_cast<size_t>(part)];
      const auto reaches = [&](size_t i) {
        const geometry::BoxQF& box = drawBoxes_[i];
        return box.maxY >= mine.first && box.minY <= mine.last;
      };
      size_t ahead = start;
      for (size_t found = 0; ahead < end && found < kAhead; ++ahead) {
        if (reaches(ahead)) {
          geometry::PrefetchClip(drawOrder_[ahead]);
          ++found;
        }
      }
      for (size_t i = start; i < end; ++i) {
        if (!reaches(i)) continue;
        while (ahead < end && !reaches(ahead)) ++ahead;
        if (ahead < end) geometry::PrefetchClip(drawOrder_[ahead++]);
        Rasterise(drawOrder_[i], mine);
      }
    }
  });
}
