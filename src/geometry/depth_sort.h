#pragma once

#include <cstdint>
#include <vector>

#include "scene/entry.h"
#include "scene/triangle.h"

namespace geometry {

// The order by greatest depth, farthest first, in O(n): a stable counting
// sort (two passes of eight bits, least significant first) of the items on
// their 16-bit maxZ, written back into the nodes in place. The exchange sort
// (ZSort) is stable too and also starts from the order the list holds, so
// both leave the very same list; only the time differs, and a turning scene
// of a hundred thousand triangles makes millions of exchanges a frame.
//
// The buffers grow when the list grows and are kept: a frame of no more
// triangles than an earlier one allocates nothing.
class DepthSortQF {
 public:
  // Lists this short are sorted by the exchange sort, which is cheaper there
  // than clearing the counts.
  static constexpr size_t kExchangeBelow = 48;

  void Sort(Entry<TriangleQF>* triangles);

 private:
  std::vector<TriangleQF*> items;
  std::vector<TriangleQF*> spare;
  std::vector<uint16_t> keys;
  std::vector<uint16_t> spareKeys;
};

}  // namespace geometry
