// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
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

  // A triangle's sort key: the rank of its maxZ (0 for the farthest) in the
  // high 16 bits and its minZ, which the overlap pass compares, in the low.
  static uint32_t KeyOf(const TriangleQF& triangle) {
    const auto rank = static_cast<uint32_t>(32767 - static_cast<int32_t>(triangle.maxZ));
    return rank << 16 | static_cast<uint16_t>(triangle.minZ);
  }
  static Coord MaxZOf(uint32_t key) { return static_cast<Coord>(32767 - static_cast<int32_t>(key >> 16)); }
  static Coord MinZOf(uint32_t key) { return static_cast<Coord>(static_cast<uint16_t>(key & 0xFFFF)); }

  // For a caller that gathers the items itself: room for n items and their
  // keys (kept, and grown only past the largest n yet), then the stable sort
  // of the first n by rank, each key moving with its item.
  void Reserve(size_t n);
  TriangleQF** Items() { return items_.data(); }
  uint32_t* Keys() { return keys_.data(); }
  size_t Capacity() const { return items_.size(); }
  void SortGathered(size_t n);

 private:
  std::vector<TriangleQF*> items_;
  std::vector<TriangleQF*> spare_;
  std::vector<uint32_t> keys_;
  std::vector<uint32_t> spareKeys_;
};

}  // namespace geometry
