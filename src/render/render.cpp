// SPDX-License-Identifier: MIT
#include "render/render.h"

#include <algorithm>
#include <cstring>

#include "geometry/camera_pass.h"
#include "geometry/depth_order.h"
#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "geometry/record_prefetch.h"
#include "geometry/screen_clip.h"
#include "render/texture_fill.h"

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
  StageDone(Stage::kErase);

  // The registry's own transform is the root of every owner chain.
  MorphQF::Morph();
  // The covered rectangles are known again only once a fused frame is done.
  ForgetCovered();
  if (!plain) {
    const Fused fused = FusedFrame();
    if (fused != Fused::kNotFused) return;
  }
  StagedFrame();
}

void RenderQF::StagedFrame() {
  for (::Frame<LatticeQF>* node = lattices; node != nullptr; node = node->Next()) {
    LatticeQF* lattice = node->item;
    lattice->Morph();
    Unimatrix(lattice);
    StageDone(Stage::kTransform);
    if (plain) {
      ZClip(lattice);
      StageDone(Stage::kNearClip);
      Project(lattice);
      StageDone(Stage::kProject);
    } else {
      // The two as one walk (geometry::ZClipAndProject), timed as the clip.
      geometry::ZClipAndProject(lattice, width, height, focalLength_, ++visitMark_);
      StageDone(Stage::kNearClip);
      StageDone(Stage::kProject);
    }
    if (StopAsked()) return;
  }

  if (plain) {
    XYClip();
    StageDone(Stage::kScreenClip);
    if (StopAsked()) return;
    Extents();
    StageDone(Stage::kExtents);
    if (StopAsked()) return;
    ZSort();
    StageDone(Stage::kOrder);
    if (StopAsked()) return;
    Painters();
    StageDone(Stage::kExchange);
    if (StopAsked()) return;
    DrawTriangles();
    StageDone(Stage::kDraw);
    return;
  }

  // The same stages, the first four as one walk (geometry::ScreenPassQF);
  // the clip and the extents are timed as one.
  screenPass_.ClipAndMeasure(triangles, width, height, ++visitMark_);
  StageDone(Stage::kScreenClip);
  StageDone(Stage::kExtents);
  if (StopAsked()) return;
  screenPass_.Order(triangles);
  StageDone(Stage::kOrder);
  if (StopAsked()) return;
  screenPass_.Exchange(triangles);
  StageDone(Stage::kExchange);
  if (StopAsked()) return;
  DrawOrdered();
  StageDone(Stage::kDraw);
}

void RenderQF::ForgetCovered() {
  for (::Frame<LatticeQF>* node = lattices; node != nullptr; node = node->Next()) node->item->ForgetCovered();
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
  lastBands_ = 1;
  // With threads, the list is drawn on this thread until what it has drawn
  // is worth a band (BandWork), and the rest, when there is any, is
  // gathered and drawn in bands as the rule finds they pay: a list too small
  // for bands is drawn as on one thread, and whatever is drawn in bands
  // comes after all that was drawn before them, as in the list. The work is
  // reckoned on every kSampled-th triangle drawn, for that many: the
  // reckoning costs about what a small triangle's drawing does.
  constexpr int kSampled = 8;
  bool banded = !plain && pool_.Size() > 1;
  const int64_t enough = BandWork();
  int64_t work = 0;
  int drawn = 0;
  bool roused = false;
  Entry<TriangleQF>* node = triangles;
  while (node != nullptr && !(banded && work >= enough)) {
    // Halfway there the threads are woken, to be awake when the bands come.
    if (banded && !roused && 2 * work >= enough) {
      pool_.Rouse(pool_.Size());
      roused = true;
    }
    Entry<TriangleQF>* after = node->next;
    TriangleQF* t = node->item;
    if (!banded) {
      RenderTriangle(t);
    } else if (Draws(*t)) {
      // What RenderTriangle draws: Draws holds its back-face test.
      if (++drawn % kSampled == 0) work += kSampled * DrawCostOf(*t);
      Rasterise(t, RowsQF{0, height});
    }
    node = after;
    // Gathering the rest reads each triangle once more, about what a
    // triangle costs before its pixels: bands pay only for a list whose
    // triangles have more pixels than that on average, and the rest is
    // drawn here when they have not.
    if (banded && work >= enough && work < 2 * static_cast<int64_t>(drawn) * TriangleWork()) banded = false;
  }
  if (node != nullptr && GatherDrawList(node)) {
    lastBands_ = bandCount_;
    pool_.Run(bandCount_, &RenderQF::DrawBandJob, this);
  }
}

// DrawTriangles from the screen pass's array of the list's items, which
// lets the memory be asked for the triangles ahead.
void RenderQF::DrawOrdered() {
  // The rule for bands, on the boxes of every polygon, back faces among
  // them: the gathering that finds the ones drawn costs a walk, made only
  // when bands may pay.
  lastBands_ = 1;
  const int64_t guess =
      DrawCost(TextureQF::kPolygon, geometry::BoxQF{}) * static_cast<int64_t>(screenPass_.Count()) +
      screenPass_.BoxPixels() / 16;
  if (DrawBands(guess) > 1 && GatherDrawList(triangles)) {
    lastBands_ = bandCount_;
    pool_.Run(bandCount_, &RenderQF::DrawBandJob, this);
    return;
  }
  // The back-face test reads the corners the triangle points at: the
  // triangle is asked for twice as far ahead as its corners.
  constexpr size_t kAhead = 8;
  TriangleQF* const* items = screenPass_.Items();
  const size_t n = screenPass_.Count();
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) {
      geometry::PrefetchHead(items[i + 2 * kAhead]);
      geometry::PrefetchCornerPointers(items[i + 2 * kAhead]);
    }
    if (i + kAhead < n && items[i + kAhead]->vertexCount > 2) geometry::PrefetchCorners(items[i + kAhead]);
    RenderTriangle(items[i]);
  }
}

void RenderQF::SetFocalLength(int32_t focal) {
  focalLength_ = std::clamp(focal, int32_t{1}, geometry::kMaxFocalLength);
}

// Which triangles draw is decided once here, for all bands: a polygon of
// fewer than three corners, a back face, a mode that is none of the three and
// a texture-mapped triangle that cannot be drawn all draw nothing, whatever
// the band.
bool RenderQF::GatherDrawList(Entry<TriangleQF>* from) {
  if (plain || pool_.Size() <= 1) return false;
  drawCount_ = 0;
  int64_t work = 0;
  for (Entry<TriangleQF>* node = from; node != nullptr; node = node->next) {
    TriangleQF* t = node->item;
    if (!Draws(*t)) continue;
    const geometry::BoxQF box = BoxOf(*t);
    work += DrawCost(ModeOf(*t), box);
    if (drawCount_ == drawList_.size()) drawList_.resize(drawList_.empty() ? 256 : 2 * drawList_.size());
    drawList_[drawCount_++] = DrawItemQF{t, box.minY, box.maxY};
  }
  // One band: drawn on this thread, from the list just gathered.
  bandCount_ = DrawBands(work);
  return true;
}

// The box of a triangle's clip polygon, as the rasterisers take it.
geometry::BoxQF RenderQF::BoxOf(const TriangleQF& t) {
  const int n = t.clipCount < TriangleQF::kClipSize ? t.clipCount : TriangleQF::kClipSize;
  geometry::BoxQF box{t.clip[0].x, t.clip[0].x, t.clip[0].y, t.clip[0].y};
  for (int i = 1; i < n; ++i) {
    const VertexQF& v = t.clip[i];
    box.minX = std::min(box.minX, v.x);
    box.maxX = std::max(box.maxX, v.x);
    box.minY = std::min(box.minY, v.y);
    box.maxY = std::max(box.maxY, v.y);
  }
  return box;
}

int64_t RenderQF::DrawCostOf(const TriangleQF& t) {
  return DrawCost(ModeOf(t), BoxOf(t));
}

void RenderQF::DrawBandJob(void* renderer, int band) {
  static_cast<RenderQF*>(renderer)->DrawBand(band);
}

// Band b of bandCount: an equal share of the rows, every triangle that
// reaches them, in list order.
void RenderQF::DrawBand(int band) {
  const int32_t rows = static_cast<int32_t>(height) + 1;
  const RowsQF mine{Low16(rows * band / bandCount_), Low16(rows * (band + 1) / bandCount_ - 1)};
  // A second cursor runs kAhead of the band's triangles ahead and asks for
  // their records.
  constexpr size_t kAhead = 6;
  const auto reaches = [&](size_t i) {
    return drawList_[i].bottom >= mine.first && drawList_[i].top <= mine.last;
  };
  size_t ahead = 0;
  for (size_t found = 0; ahead < drawCount_ && found < kAhead; ++ahead) {
    if (reaches(ahead)) {
      geometry::PrefetchClip(drawList_[ahead].triangle);
      ++found;
    }
  }
  for (size_t i = 0; i < drawCount_; ++i) {
    if (!reaches(i)) continue;
    while (ahead < drawCount_ && !reaches(ahead)) ++ahead;
    if (ahead < drawCount_) geometry::PrefetchClip(drawList_[ahead++].triangle);
    Rasterise(drawList_[i].triangle, mine);
  }
}

void RenderQF::ZClip(LatticeQF* lattice) {
  geometry::ZClip(lattice);
}
// The stages run one by one from outside may change any polygon: the
// covered rectangles are forgotten first.
void RenderQF::Project(LatticeQF* lattice) {
  geometry::Project(lattice, width, height, focalLength_);
}
void RenderQF::XYClip() {
  ForgetCovered();
  if (plain) {
    geometry::XYClipPlain(triangles, width, height);
  } else {
    geometry::XYClip(triangles, width, height);
  }
}
void RenderQF::Extents() {
  geometry::Extents(triangles);
}
void RenderQF::ZSort() {
  if (plain) {
    geometry::ZSort(triangles);
  } else {
    depthSort_.Sort(triangles);
  }
}
void RenderQF::Painters() {
  geometry::Painters(triangles);
}
