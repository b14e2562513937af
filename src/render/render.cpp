#include "render/render.h"

#include <cstring>

#include "geometry/depth_order.h"
#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "geometry/screen_clip.h"

namespace {

// A frame coordinate difference truncated toward zero to 32 bits, stored in
// 16 bits.
Coord FrameExtent(float low, float high) {
  return Low16(TruncToInt32(high - low));
}

}  // namespace

RenderQF::RenderQF(BRect frame, const char* name, BBitmap* target)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW),
      width(FrameExtent(frame.left, frame.right)),
      height(FrameExtent(frame.top, frame.bottom)),
      bitmap(target),
      bytesPerRow(target->BytesPerRow()),
      bits(static_cast<uint8_t*>(target->Bits())) {}

RenderQF::~RenderQF() = default;

void RenderQF::Render() {
  bytesPerRow = bitmap->BytesPerRow();
  bits = static_cast<uint8_t*>(bitmap->Bits());
  Erase();

  // The registry's own transform is the root of every owner chain.
  MorphQF::Morph();
  for (::Frame<LatticeQF>* node = lattices; node != nullptr; node = node->Next()) {
    LatticeQF* lattice = node->item;
    lattice->Morph();
    Unimatrix(lattice);
    ZClip(lattice);
    Project(lattice);
  }

  XYClip();
  Extents();
  ZSort();
  Painters();
  DrawTriangles();
}

void RenderQF::Draw(BRect /*updateRect*/) {
  Render();
}

void RenderQF::MessageReceived(BMessage* message) {
  BView::MessageReceived(message);
}

void RenderQF::Erase() {
  constexpr int32_t kBlock = 32;
  const int32_t blocks = WrapMul(static_cast<int32_t>(height) + 1, bytesPerRow) / kBlock;
  if (blocks <= 0) return;
  std::memset(bits, SurfaceQF::kTransparent, static_cast<size_t>(blocks) * kBlock);
}

void RenderQF::Unimatrix(LatticeQF* lattice) {
  for (::Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    const VertexQF& o = *mesh->item->origin;
    for (Applicant<VertexQF>* node = mesh->item->vertices; node != nullptr; node = node->Next()) {
      VertexQF& v = *node->item;
      v.wx = Add16(o.wx, v.tx);
      v.wy = Add16(o.wy, v.ty);
      v.wz = Add16(o.wz, v.tz);
    }
  }
}

void RenderQF::DrawTriangles() {
  Entry<TriangleQF>* node = triangles;
  while (node != nullptr) {
    Entry<TriangleQF>* after = node->next;
    RenderTriangle(node->item);
    node = after;
  }
}

void RenderQF::ZClip(LatticeQF* lattice) {
  geometry::ZClip(lattice);
}
void RenderQF::Project(LatticeQF* lattice) {
  geometry::Project(lattice, width, height);
}
void RenderQF::XYClip() {
  geometry::XYClip(triangles, width, height);
}
void RenderQF::Extents() {
  geometry::Extents(triangles);
}
void RenderQF::ZSort() {
  geometry::ZSort(triangles);
}
void RenderQF::Painters() {
  geometry::Painters(triangles);
}
