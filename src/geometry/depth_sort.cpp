#include "geometry/depth_sort.h"

#include <array>

#include "geometry/depth_order.h"

namespace geometry {
namespace {

// Ascending rank for descending depth: maxZ 32767 ranks 0, -32768 ranks 65535.
uint16_t Rank(Coord maxZ) {
  return static_cast<uint16_t>(32767 - static_cast<int32_t>(maxZ));
}

// One stable pass on the byte at shift: from (fromItems, fromKeys) into
// (toItems, toKeys), by the counts already gathered for that byte.
void Scatter(const std::vector<TriangleQF*>& fromItems, const std::vector<uint16_t>& fromKeys, size_t n,
             int shift, std::array<uint32_t, 256>& counts, std::vector<TriangleQF*>& toItems,
             std::vector<uint16_t>& toKeys) {
  uint32_t sum = 0;
  for (uint32_t& c : counts) {
    const uint32_t here = c;
    c = sum;
    sum += here;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint16_t key = fromKeys[i];
    const uint32_t slot = counts[(key >> shift) & 0xFF]++;
    toItems[slot] = fromItems[i];
    toKeys[slot] = key;
  }
}

}  // namespace

void DepthSortQF::Sort(Entry<TriangleQF>* triangles) {
  size_t n = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) ++n;
  if (n < kExchangeBelow) {
    ZSort(triangles);
    return;
  }
  if (items.size() < n) {
    items.resize(n);
    spare.resize(n);
    keys.resize(n);
    spareKeys.resize(n);
  }

  std::array<uint32_t, 256> low{};
  std::array<uint32_t, 256> high{};
  bool ordered = true;
  uint16_t previous = 0;
  size_t i = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next, ++i) {
    const uint16_t key = Rank(node->item->maxZ);
    items[i] = node->item;
    keys[i] = key;
    ordered = ordered && key >= previous;
    previous = key;
    ++low[key & 0xFF];
    ++high[key >> 8];
  }
  // Already in order (a still scene): the exchange sort would exchange
  // nothing either.
  if (ordered) return;

  Scatter(items, keys, n, 0, low, spare, spareKeys);
  Scatter(spare, spareKeys, n, 8, high, items, keys);

  i = 0;
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next, ++i) node->item = items[i];
}

}  // namespace geometry
