// SPDX-License-Identifier: MIT
#include "geometry/screen_pass.h"

#include <utility>

#include "geometry/depth_order.h"
#include "geometry/record_prefetch.h"
#include "geometry/screen_clip.h"
#include "scene/stride_prefetch.h"

namespace geometry {
namespace {

// How many nodes ahead of the one worked on the walk asks for a triangle's
// fields: far enough for the memory to answer, near enough to stay cached.
constexpr size_t kAhead = 8;

}  // namespace

void ScreenPassQF::ClipAndMeasure(Entry<TriangleQF>* triangles, Coord width, Coord height, uint32_t visit) {
  VertexQF scratch[kScratchSize];
  Entry<TriangleQF>* ahead = triangles;
  for (size_t i = 0; i < kAhead && ahead != nullptr; ++i) {
    PrefetchHead(ahead->item);
    ahead = ahead->next;
  }
  bool twice = false;
  size_t n = 0;
  int64_t pixels = 0;
  // The list's nodes lie at a steady stride, its items (in last frame's
  // order) anywhere: the nodes are guessed twice as far ahead as the walk
  // ahead reads them.
  StridePrefetchQF nodes;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next, ++n) {
    nodes.StepNode(ahead != nullptr ? ahead : node);
    if (ahead != nullptr) {
      PrefetchHead(ahead->item);
      ahead = ahead->next;
    }
    TriangleQF* t = node->item;
    twice = twice || t->visit == visit;
    t->visit = visit;
    XYClipFast(t, width, height, scratch);
    ExtentsOf(*t);
    if (t->clipCount >= 3) {
      pixels += (int64_t{t->maxX} - t->minX + 1) * (int64_t{t->maxY} - t->minY + 1);
    }
    if (n == sort_.Capacity()) sort_.Reserve(n < 256 ? 256 : 2 * n);
    sort_.Items()[n] = t;
    sort_.Keys()[n] = DepthSortQF::KeyOf(*t);
  }
  count_ = n;
  boxPixels_ = pixels;
  // A triangle met twice was measured again after its first key was taken.
  if (twice) {
    for (size_t i = 0; i < n; ++i) sort_.Keys()[i] = DepthSortQF::KeyOf(*sort_.Items()[i]);
  }
}

void ScreenPassQF::Order(Entry<TriangleQF>* triangles) {
  onList_ = count_ < DepthSortQF::kExchangeBelow;
  if (onList_) {
    ZSort(triangles);
    return;
  }
  sort_.SortGathered(count_);
}

void ScreenPassQF::Exchange(Entry<TriangleQF>* triangles) {
  TriangleQF** items = sort_.Items();
  if (onList_) {
    Painters(triangles);
    size_t i = 0;
    for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) items[i++] = node->item;
    return;
  }
  uint32_t* keys = sort_.Keys();
  const auto tie = [keys](size_t i) {
    return DepthSortQF::MaxZOf(keys[i]) == DepthSortQF::MinZOf(keys[i + 1]);
  };
  for (size_t i = 0; i + 1 < count_; ++i) {
    // A pair at the same depth reads the two triangles' boxes, and then
    // maybe their corners: asked for ahead, the boxes first.
    if (i + 2 * kAhead + 1 < count_ && tie(i + 2 * kAhead)) {
      for (const TriangleQF* t : {items[i + 2 * kAhead], items[i + 2 * kAhead + 1]}) {
        __builtin_prefetch(t);
        PrefetchCornerPointers(t);
      }
    }
    if (i + kAhead + 1 < count_ && tie(i + kAhead)) {
      PrefetchCorners(items[i + kAhead]);
      PrefetchCorners(items[i + kAhead + 1]);
    }
    if (!tie(i)) continue;
    const TriangleQF* a = items[i];
    const TriangleQF* b = items[i + 1];
    if (!XYOverlap(a, b)) continue;
    if (Inside(a, b)) continue;
    if (Outside(a, b)) continue;
    std::swap(items[i], items[i + 1]);
    std::swap(keys[i], keys[i + 1]);
  }
  size_t i = 0;
  StridePrefetchQF nodes;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) {
    nodes.StepNode(node);
    node->item = items[i++];
  }
}

}  // namespace geometry
