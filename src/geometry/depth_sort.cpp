// SPDX-License-Identifier: MIT
#include "geometry/depth_sort.h"

#include <array>

#include "geometry/depth_order.h"

namespace geometry {
namespace {

// One stable pass on the byte of the rank at shift: from (fromItems,
// fromKeys) into (toItems, toKeys), by the counts already gathered for that
// byte.
void Scatter(const TriangleQF* const* fromItems, const uint32_t* fromKeys, size_t n, int shift,
             std::array<uint32_t, 256>& counts, TriangleQF** toItems, uint32_t* toKeys) {
  uint32_t sum = 0;
  for (uint32_t& c : counts) {
    const uint32_t here = c;
    c = sum;
    sum += here;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t key = fromKeys[i];
    const uint32_t slot = counts[(key >> shift) & 0xFF]++;
    toItems[slot] = const_cast<TriangleQF*>(fromItems[i]);
    toKeys[slot] = key;
  }
}

}  // namespace

void DepthSortQF::Reserve(size_t n) {
  if (items_.size() >= n) return;
  items_.resize(n);
  spare_.resize(n);
  keys_.resize(n);
  spareKeys_.resize(n);
}

void DepthSortQF::SortGathered(size_t n) {
  std::array<uint32_t, 256> low{};
  std::array<uint32_t, 256> high{};
  bool ordered = true;
  uint32_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t rank = keys_[i] >> 16;
    ordered = ordered && rank >= previous;
    previous = rank;
    ++low[rank & 0xFF];
    ++high[rank >> 8];
  }
  // Already in order (a still scene): the exchange sort would exchange
  // nothing either.
  if (ordered) return;
  Scatter(items_.data(), keys_.data(), n, 16, low, spare_.data(), spareKeys_.data());
  Scatter(spare_.data(), spareKeys_.data(), n, 24, high, items_.data(), keys_.data());
}

void DepthSortQF::Sort(Entry<TriangleQF>* triangles) {
  size_t n = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) ++n;
  if (n < kExchangeBelow) {
    ZSort(triangles);
    return;
  }
  Reserve(n);
  size_t i = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next, ++i) {
    items_[i] = node->item;
    keys_[i] = KeyOf(*node->item);
  }
  SortGathered(n);
  i = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next, ++i) node->item = items_[i];
}

}  // namespace geometry
