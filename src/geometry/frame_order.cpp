// SPDX-License-Identifier: MIT
#include "geometry/frame_order.h"

#include <array>
#include <utility>

#include "geometry/depth_order.h"
#include "geometry/plane.h"
#include "geometry/record_prefetch.h"

namespace geometry {
namespace {

// How many places ahead the overlap pass asks for the triangles of a pair
// at one depth.
constexpr size_t kAhead = 8;

// Stretch part of parts of n items: [first, second).
std::pair<size_t, size_t> Stretch(int part, int parts, size_t n) {
  return {n * static_cast<size_t>(part) / static_cast<size_t>(parts),
          n * static_cast<size_t>(part + 1) / static_cast<size_t>(parts)};
}

// The byte of a key's rank that a pass sorts on.
inline uint32_t Digit(uint32_t key, int shift) {
  return (key >> shift) & 0xFF;
}

bool BoxesOverlap(const BoxQF& a, const BoxQF& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

}  // namespace

// The plane's normal is the cross product of two edges; when it is 0 so is
// d = -(n . P0), and every side value is 0: Inside(a, b) holds for such a b,
// and Outside(a, b), when Inside does not, for such an a.
uint8_t FrameOrderQF::PlaneFlag(const TriangleQF& t) {
  if (t.vertexCount < 3) return kPlaneless;
  const VertexQF& p0 = *t.vertices[0];
  const VertexQF& p1 = *t.vertices[1];
  const VertexQF& p2 = *t.vertices[2];
  const int64_t ax = p1.wx - p0.wx, ay = p1.wy - p0.wy, az = p1.wz - p0.wz;
  const int64_t bx = p2.wx - p0.wx, by = p2.wy - p0.wy, bz = p2.wz - p0.wz;
  const bool zero = ay * bz == az * by && az * bx == ax * bz && ax * by == ay * bx;
  return zero ? kPlaneless : 0;
}

void FrameOrderQF::Start(const uint32_t* registryOrder, size_t n) {
  count_ = n;
  partCounts_.resize(kMaxParts);
  if (walked_.size() < n) {
    walked_.resize(n);
    previous_.resize(n);
    order_.resize(n);
    orderKeys_.resize(n);
    spare_.resize(n);
    spareKeys_.resize(n);
  }
  for (size_t i = 0; i < n; ++i) previous_[i] = registryOrder[i];
}

void FrameOrderQF::Sort() {
  SortCount(0, 1);
  if (!SortPlan(1)) return;
  SortScatter(0, 1);
  SortCountHigh(0, 1);
  SortPlanHigh(1);
  SortScatterHigh(0, 1);
}

// Gathers the keys in the last order and counts the low byte of each rank.
void FrameOrderQF::SortCount(int part, int parts) {
  std::array<uint32_t, 256>& counts = partCounts_[static_cast<size_t>(part)];
  counts.fill(0);
  const auto [begin, end] = Stretch(part, parts, count_);
  bool ordered = true;
  uint32_t last = begin > 0 ? walked_[previous_[begin - 1]].key >> 16 : 0;
  for (size_t i = begin; i < end; ++i) {
    const uint32_t j = previous_[i];
    const uint32_t key = walked_[j].key;
    const uint32_t rank = key >> 16;
    ordered = ordered && rank >= last;
    last = rank;
    ++counts[Digit(key, 16)];
    order_[i] = j;
    orderKeys_[i] = key;
  }
  partOrdered_[static_cast<size_t>(part)] = ordered ? 1 : 0;
}

namespace {

// Turns each part's counts of a byte into where its first item of that byte
// goes: after every item of a lower byte, and after the items of the same
// byte in the parts before it.
void Plan(std::vector<std::array<uint32_t, 256>>& counts, int parts) {
  uint32_t sum = 0;
  for (int digit = 0; digit < 256; ++digit) {
    for (int part = 0; part < parts; ++part) {
      uint32_t& c = counts[static_cast<size_t>(part)][static_cast<size_t>(digit)];
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
  }
}

void ScatterStretch(const uint32_t* fromOrder, const uint32_t* fromKeys, size_t begin, size_t end, int shift,
                    std::array<uint32_t, 256>& slots, uint32_t* toOrder, uint32_t* toKeys) {
  for (size_t i = begin; i < end; ++i) {
    const uint32_t key = fromKeys[i];
    const uint32_t slot = slots[Digit(key, shift)]++;
    toOrder[slot] = fromOrder[i];
    toKeys[slot] = key;
  }
}

}  // namespace

// Already in order (a still scene): the exchange sort would exchange
// nothing either.
bool FrameOrderQF::SortPlan(int parts) {
  bool ordered = true;
  for (int part = 0; part < parts; ++part) ordered = ordered && partOrdered_[static_cast<size_t>(part)] != 0;
  if (ordered) return false;
  Plan(partCounts_, parts);
  return true;
}

void FrameOrderQF::SortScatter(int part, int parts) {
  const auto [begin, end] = Stretch(part, parts, count_);
  ScatterStretch(order_.data(), orderKeys_.data(), begin, end, 16, partCounts_[static_cast<size_t>(part)],
                 spare_.data(), spareKeys_.data());
}

void FrameOrderQF::SortCountHigh(int part, int parts) {
  std::array<uint32_t, 256>& counts = partCounts_[static_cast<size_t>(part)];
  counts.fill(0);
  const auto [begin, end] = Stretch(part, parts, count_);
  for (size_t i = begin; i < end; ++i) ++counts[Digit(spareKeys_[i], 24)];
}

void FrameOrderQF::SortPlanHigh(int parts) {
  Plan(partCounts_, parts);
}

void FrameOrderQF::SortScatterHigh(int part, int parts) {
  const auto [begin, end] = Stretch(part, parts, count_);
  ScatterStretch(spare_.data(), spareKeys_.data(), begin, end, 24, partCounts_[static_cast<size_t>(part)],
                 order_.data(), orderKeys_.data());
}

void FrameOrderQF::Exchange() {
  ExchangeRange(0, count_);
}

void FrameOrderQF::ExchangePlan(int parts) {
  // Each stretch's start moved on to the next place where the greatest
  // depth changes (or the order's end).
  for (int part = 0; part <= parts; ++part) {
    size_t i = Stretch(part, parts, count_).first;
    if (part == parts) i = count_;
    while (i > 0 && i < count_ && (orderKeys_[i - 1] >> 16) == (orderKeys_[i] >> 16)) ++i;
    exchangeStarts_[static_cast<size_t>(part)] = i;
  }
}

void FrameOrderQF::Exchange(int part) {
  const size_t begin = exchangeStarts_[static_cast<size_t>(part)];
  const size_t end = exchangeStarts_[static_cast<size_t>(part) + 1];
  if (begin < end) ExchangeRange(begin, end);
}

// The overlap pass over the pairs within [begin, end).
void FrameOrderQF::ExchangeRange(size_t begin, size_t end) {
  const auto tie = [this](size_t i) {
    return DepthSortQF::MaxZOf(orderKeys_[i]) == DepthSortQF::MinZOf(orderKeys_[i + 1]);
  };
  // A pair at one depth reads the two boxes and, when they overlap, the
  // two triangles' corners, which only their records know: the boxes are
  // asked for three steps ahead, the records of a pair whose boxes overlap
  // two steps ahead, their corners one step.
  const auto overlapAt = [&](size_t i) {
    const uint32_t a = order_[i], b = order_[i + 1];
    return tie(i) && ((walked_[a].flags | walked_[b].flags) & kPlaneless) == 0 &&
           BoxesOverlap(walked_[a].box, walked_[b].box);
  };
  for (size_t i = begin; i + 1 < end; ++i) {
    if (i + 3 * kAhead + 1 < end && tie(i + 3 * kAhead)) {
      __builtin_prefetch(&walked_[order_[i + 3 * kAhead]]);
      __builtin_prefetch(&walked_[order_[i + 3 * kAhead + 1]]);
    }
    if (i + 2 * kAhead + 1 < end && overlapAt(i + 2 * kAhead)) {
      PrefetchCornerPointers(walked_[order_[i + 2 * kAhead]].triangle);
      PrefetchCornerPointers(walked_[order_[i + 2 * kAhead + 1]].triangle);
    }
    if (i + kAhead + 1 < end && overlapAt(i + kAhead)) {
      PrefetchCorners(walked_[order_[i + kAhead]].triangle);
      PrefetchCorners(walked_[order_[i + kAhead + 1]].triangle);
    }
    if (!tie(i)) continue;
    const uint32_t a = order_[i];
    const uint32_t b = order_[i + 1];
    if (((walked_[a].flags | walked_[b].flags) & kPlaneless) != 0) continue;
    if (!BoxesOverlap(walked_[a].box, walked_[b].box)) continue;
    if (Inside(walked_[a].triangle, walked_[b].triangle)) continue;
    if (Outside(walked_[a].triangle, walked_[b].triangle)) continue;
    std::swap(order_[i], order_[i + 1]);
    std::swap(orderKeys_[i], orderKeys_[i + 1]);
  }
}

}  // namespace geometry
