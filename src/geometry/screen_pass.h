// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/depth_sort.h"
#include "scene/entry.h"
#include "scene/triangle.h"

namespace geometry {

// The stages that walk the registry's list - the screen clip, the extents,
// the depth order and the overlap pass - run as one walk over the triangles
// and then on an array of them, so a scene too large for the cache brings
// each triangle in once for the four rather than once for each. The list
// ends exactly as XYClip, Extents, ZSort and Painters in turn leave it:
//
//   - the clip and the extents of a triangle read and write that triangle
//     only, so they may run one triangle after the other;
//   - the order and the overlap pass look only at the depth and box fields,
//     which the walk gathers with each item and which move with it through
//     the stable sort and the exchanges, as they would in the list;
//   - a triangle listed twice is clipped twice, and its key is then read
//     again once the walk is over, as the sort would have read it.
//
// The buffers grow only when the list does.
class ScreenPassQF {
 public:
  // The screen clip (XYClip's form) and the extents of every triangle, in
  // list order, each item gathered with its key. visit must differ from the
  // mark of the pass before.
  void ClipAndMeasure(Entry<TriangleQF>* triangles, Coord width, Coord height, uint32_t visit);
  // The depth order, as ZSort leaves it.
  void Order(Entry<TriangleQF>* triangles);
  // The overlap pass, as Painters leaves it, and the items written back into
  // the list's nodes.
  void Exchange(Entry<TriangleQF>* triangles);

  // The list's items in its final order, once Exchange has run.
  TriangleQF* const* Items() { return sort_.Items(); }
  size_t Count() const { return count_; }
  // The pixels of the screen boxes of the polygons of three corners or more,
  // added up by the walk: what a frame may fill, for deciding how to draw it.
  int64_t BoxPixels() const { return boxPixels_; }

 private:
  DepthSortQF sort_;
  size_t count_ = 0;
  int64_t boxPixels_ = 0;
  bool onList_ = false;  // a short list: ordered and exchanged on the list itself
};

}  // namespace geometry
