// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/depth_sort.h"
#include "scene/triangle.h"

namespace geometry {

// A triangle's screen box, as its extents give it.
struct BoxQF {
  Coord minX, maxX, minY, maxY;
};

// What the walk found of a triangle, at its walk number: the triangle, its
// sort key, its box and its flags together, so that a stage that looks a
// walk number up reads one cache line for all of them.
struct WalkedQF {
  TriangleQF* triangle;
  uint32_t key;
  BoxQF box;
  uint8_t flags;
};

// The depth order and the overlap pass of a regular scene (FrameLayoutQF)
// on walk numbers: the registry's order is a list of walk numbers, and each
// triangle's sort key (DepthSortQF::KeyOf), box and flags stand at its walk
// number (WalkedQF), where the frame's walk over the lattices wrote them. ZSort and Painters on
// the list leave the items in the order Sort and Exchange leave the walk
// numbers: the counting sort is stable as the exchange sort is, and the
// overlap pass reads the keys, the boxes and the triangles' corners.
//
// The buffers grow with the scene and are kept.
class FrameOrderQF {
 public:
  // Room for n triangles; the order starts as given (the registry's).
  void Start(const uint32_t* registryOrder, size_t n);
  size_t Count() const { return count_; }

  // What the walk tells of a triangle besides its key and box: whether it
  // draws anything, and whether it has no plane the overlap pass can test
  // against (fewer than three corners, or three on one line, whose plane
  // values are all 0). Of a pair with either, Inside or Outside holds: such
  // a pair is never exchanged, and its corners need not be read.
  static constexpr uint8_t kDraws = 1;
  static constexpr uint8_t kPlaneless = 2;
  // The bits from here up are the walk's own, carried to the draw list.
  static constexpr int kOwnShift = 2;
  static uint8_t PlaneFlag(const TriangleQF& triangle);

  // By walk number, for the walk to fill.
  WalkedQF* Walked() { return walked_.data(); }
  const WalkedQF* Walked() const { return walked_.data(); }

  // The stable sort by greatest depth, farthest first, from the order the
  // last frame left.
  void Sort();
  // The overlap pass over the sorted order.
  void Exchange();

  // The same in parts, for threads: part p of parts works on the p-th of
  // that many equal stretches of the order. The sort is two stable passes,
  // each counted (SortCount, SortCountHigh), summed across the parts
  // (SortPlan, SortPlanHigh) and scattered (SortScatter, SortScatterHigh),
  // every part of a step done before the next step starts; SortPlan tells
  // whether there is anything to scatter. The overlap pass (ExchangePlan,
  // then Exchange of every part) is cut where the
  // greatest depth changes: an exchange needs a pair whose later triangle
  // lies at the earlier one's greatest depth, and whatever the pass has
  // carried to a place has a greatest depth at least that of the triangle
  // the sort put there, so no exchange crosses such a place, and each
  // stretch between two of them is passed over alone as the whole pass
  // would. Parts at most kMaxParts.
  static constexpr int kMaxParts = 64;
  void SortCount(int part, int parts);
  bool SortPlan(int parts);
  void SortScatter(int part, int parts);
  void SortCountHigh(int part, int parts);
  void SortPlanHigh(int parts);
  void SortScatterHigh(int part, int parts);
  void ExchangePlan(int parts);
  void Exchange(int part);

  // The order the last frame left (the registry's), and the new one.
  const uint32_t* Previous() const { return previous_.data(); }
  const uint32_t* Order() const { return order_.data(); }
  // The new order becomes the one the next frame starts from.
  void Keep() { previous_.swap(order_); }

 private:
  size_t count_ = 0;
  std::vector<WalkedQF> walked_;
  std::vector<uint32_t> previous_;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> orderKeys_;  // the keys in the order's order
  std::vector<uint32_t> spare_;
  std::vector<uint32_t> spareKeys_;
  // Each part's counts of the byte a pass sorts on, then where its first
  // item of each byte goes; whether its stretch was in order.
  std::vector<std::array<uint32_t, 256>> partCounts_;
  std::array<uint8_t, kMaxParts> partOrdered_{};
  std::array<size_t, kMaxParts + 1> exchangeStarts_{};

  void ExchangeRange(size_t begin, size_t end);
};

}  // namespace geometry
