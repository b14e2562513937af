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

// One stable pass on the byte of the rank at shift.
void Scatter(const uint32_t* fromOrder, const uint32_t* fromKeys, size_t n, int shift,
             std::array<uint32_t, 256>& counts, uint32_t* toOrder, uint32_t* toKeys) {
  uint32_t sum = 0;
  for (uint32_t& c : counts) {
    const uint32_t here = c;
    c = sum;
    sum += here;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t key = fromKeys[i];
    const uint32_t slot = counts[(key >> shift) & 0xFF]++;
    toOrder[slot] = fromOrder[i];
    toKeys[slot] = key;
  }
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
  count = n;
  if (keys.size() < n) {
    keys.resize(n);
    boxes.resize(n);
    flags.resize(n);
    previous.resize(n);
    order.resize(n);
    orderKeys.resize(n);
    spare.resize(n);
    spareKeys.resize(n);
  }
  for (size_t i = 0; i < n; ++i) previous[i] = registryOrder[i];
}

void FrameOrderQF::Sort() {
  std::array<uint32_t, 256> low{};
  std::array<uint32_t, 256> high{};
  bool ordered = true;
  uint32_t last = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t j = previous[i];
    const uint32_t key = keys[j];
    const uint32_t rank = key >> 16;
    ordered = ordered && rank >= last;
    last = rank;
    ++low[rank & 0xFF];
    ++high[rank >> 8];
    order[i] = j;
    orderKeys[i] = key;
  }
  // Already in order (a still scene): the exchange sort would exchange
  // nothing either.
  if (ordered) return;
  Scatter(order.data(), orderKeys.data(), count, 16, low, spare.data(), spareKeys.data());
  Scatter(spare.data(), spareKeys.data(), count, 24, high, order.data(), orderKeys.data());
}

void FrameOrderQF::Exchange(TriangleQF* const* triangles) {
  const auto tie = [this](size_t i) {
    return DepthSortQF::MaxZOf(orderKeys[i]) == DepthSortQF::MinZOf(orderKeys[i + 1]);
  };
  // A pair at one depth reads the two boxes and, when they overlap, the
  // two triangles' corners, which only their records know: the boxes are
  // asked for three steps ahead, the records of a pair whose boxes overlap
  // two steps ahead, their corners one step.
  const auto overlapAt = [&](size_t i) {
    const uint32_t a = order[i], b = order[i + 1];
    return tie(i) && ((flags[a] | flags[b]) & kPlaneless) == 0 && BoxesOverlap(boxes[a], boxes[b]);
  };
  for (size_t i = 0; i + 1 < count; ++i) {
    if (i + 3 * kAhead + 1 < count && tie(i + 3 * kAhead)) {
      for (const uint32_t j : {order[i + 3 * kAhead], order[i + 3 * kAhead + 1]}) {
        __builtin_prefetch(&boxes[j]);
        __builtin_prefetch(&flags[j]);
      }
    }
    if (i + 2 * kAhead + 1 < count && overlapAt(i + 2 * kAhead)) {
      PrefetchCornerPointers(triangles[order[i + 2 * kAhead]]);
      PrefetchCornerPointers(triangles[order[i + 2 * kAhead + 1]]);
    }
    if (i + kAhead + 1 < count && overlapAt(i + kAhead)) {
      PrefetchCorners(triangles[order[i + kAhead]]);
      PrefetchCorners(triangles[order[i + kAhead + 1]]);
    }
    if (!tie(i)) continue;
    const uint32_t a = order[i];
    const uint32_t b = order[i + 1];
    if (((flags[a] | flags[b]) & kPlaneless) != 0) continue;
    if (!BoxesOverlap(boxes[a], boxes[b])) continue;
    if (Inside(triangles[a], triangles[b])) continue;
    if (Outside(triangles[a], triangles[b])) continue;
    std::swap(order[i], order[i + 1]);
    std::swap(orderKeys[i], orderKeys[i + 1]);
  }
}

}  // namespace geometry
