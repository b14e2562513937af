// SPDX-License-Identifier: MIT
#include "geometry/screen_clip.h"

#include "geometry/clip_append.h"

namespace geometry {
namespace {

enum class Edge { kLeft, kRight, kTop, kBottom };

struct Pass {
  Edge edge;
  int32_t value;  // the edge's column or row

  bool Vertical() const { return edge == Edge::kLeft || edge == Edge::kRight; }
  // The tested coordinate: x against the left and right edges, y otherwise.
  int32_t Tested(const VertexQF& v) const { return Vertical() ? v.x : v.y; }
  bool Inside(const VertexQF& v) const {
    switch (edge) {
      case Edge::kLeft:
      case Edge::kTop:
        return Tested(v) >= value;
      case Edge::kRight:
      case Edge::kBottom:
        return Tested(v) <= value;
    }
    return false;
  }
};

void CopyVertex(VertexQF* out, const VertexQF& b, bool textured) {
  out->x = b.x;
  out->y = b.y;
  out->z = b.z;
  if (textured) {
    out->tx = b.tx;
    out->ty = b.ty;
  }
}

// The crossing of the edge a-b with the pass's screen edge. The parameters
// run from a, the earlier vertex of the walk, toward b.
void AppendCrossing(VertexQF* out, const Pass& pass, const VertexQF& a, const VertexQF& b, bool textured) {
  const int32_t e = pass.value;
  const double t =
      static_cast<double>(e - pass.Tested(a)) / static_cast<double>(pass.Tested(b) - pass.Tested(a));
  if (pass.Vertical()) {
    out->x = static_cast<Coord>(e);
    out->y = TruncToCoord(a.y + t * static_cast<double>(b.y - a.y));
  } else {
    out->y = static_cast<Coord>(e);
    out->x = TruncToCoord(a.x + t * static_cast<double>(b.x - a.x));
  }
  out->z = TruncToCoord(a.z + t * static_cast<double>(b.z - a.z));
  if (!textured) return;

  double s = t;
  if (pass.Vertical()) {
    // (x - e) * z varies linearly along the camera-space edge, so this is
    // where that edge meets the screen edge. Integer parts wrap in 32 bits.
    const int32_t da = WrapMul(WrapSub(a.x, e), a.z);
    const int32_t db = WrapMul(WrapSub(b.x, e), b.z);
    s = static_cast<double>(da) / static_cast<double>(WrapSub(da, db));
  }
  out->tx = TruncToCoord(a.tx + s * static_cast<double>(b.tx - a.tx));
  out->ty = TruncToCoord(a.ty + s * static_cast<double>(b.ty - a.ty));
}

// One pass from input into output; returns the vertices produced, or -1 when
// they would not fit the output array.
int ClipPass(const Pass& pass, const VertexQF* input, int n, VertexQF* output, int capacity, bool textured) {
  ClipOutputQF out{output, capacity};
  for (int j = 0; j < n; ++j) {
    const VertexQF& a = input[j == 0 ? n - 1 : j - 1];
    const VertexQF& b = input[j];
    const bool aIn = pass.Inside(a);
    const bool bIn = pass.Inside(b);
    if (aIn != bIn) {
      VertexQF* slot = out.Next();
      if (slot == nullptr) return -1;
      AppendCrossing(slot, pass, a, b, textured);
    }
    if (bIn) {
      VertexQF* slot = out.Next();
      if (slot == nullptr) return -1;
      CopyVertex(slot, b, textured);
    }
  }
  return out.count;
}

}  // namespace

namespace {

// The four passes, with a scratch polygon of the caller's. Every field a pass
// reads from the scratch polygon was written by the pass before it on the
// same triangle, so one scratch polygon serves a whole list.
void ClipToWindow(TriangleQF* triangle, Coord width, Coord height, VertexQF* scratch) {
  if (triangle->clipCount <= 2) return;
  const bool textured = IsTextured(*triangle);
  const Pass passes[4] = {{Edge::kLeft, 0},
                          {Edge::kRight, static_cast<int32_t>(width) - 1},
                          {Edge::kTop, 0},
                          {Edge::kBottom, static_cast<int32_t>(height) - 1}};
  for (int i = 0; i < 4; ++i) {
    // Passes 1 and 3 read clip and write scratch; 2 and 4 the other way.
    const bool intoScratch = i % 2 == 0;
    const VertexQF* input = intoScratch ? triangle->clip : scratch;
    VertexQF* output = intoScratch ? scratch : triangle->clip;
    const int capacity = intoScratch ? kScratchSize : TriangleQF::kClipSize;
    const int produced = ClipPass(passes[i], input, triangle->clipCount, output, capacity, textured);
    if (produced < 0) {
      triangle->clipCount = 0;
      return;
    }
    triangle->clipCount = static_cast<Coord>(produced);
    if (produced <= 2) return;
  }
}

}  // namespace

void XYClipTriangle(TriangleQF* triangle, Coord width, Coord height) {
  VertexQF scratch[kScratchSize];
  ClipToWindow(triangle, width, height, scratch);
}

bool InsideWindow(const TriangleQF& triangle, Coord width, Coord height) {
  const Coord right = Low16(static_cast<int32_t>(width) - 1);
  const Coord bottom = Low16(static_cast<int32_t>(height) - 1);
  if (static_cast<int32_t>(width) - 1 != right || static_cast<int32_t>(height) - 1 != bottom) return false;
  bool inside = true;
  for (int i = 0; i < triangle.clipCount; ++i) {
    const VertexQF& v = triangle.clip[i];
    inside = inside && v.x >= 0 && v.x <= right && v.y >= 0 && v.y <= bottom;
  }
  return inside;
}

void XYClipFast(TriangleQF* triangle, Coord width, Coord height, VertexQF* scratch) {
  if (triangle->clipCount <= 2) return;
  if (triangle->clipCount <= TriangleQF::kClipSize && InsideWindow(*triangle, width, height)) return;
  ClipToWindow(triangle, width, height, scratch);
}

void XYClip(Entry<TriangleQF>* triangles, Coord width, Coord height) {
  VertexQF scratch[kScratchSize];
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) {
    XYClipFast(node->item, width, height, scratch);
  }
}

void XYClipPlain(Entry<TriangleQF>* triangles, Coord width, Coord height) {
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) {
    XYClipTriangle(node->item, width, height);
  }
}

}  // namespace geometry
