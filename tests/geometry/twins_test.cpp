// SPDX-License-Identifier: MIT
// The fast geometry stages against their plain twins on random input: the
// counting sort against the exchange sort, the window shortcut of the screen
// clip against the four passes on every polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "geometry/depth_order.h"
#include "geometry/depth_sort.h"
#include "geometry/screen_clip.h"

namespace {

// Two lists over the same triangles, one for each sort.
struct Lists {
  std::vector<std::unique_ptr<TriangleQF>> triangles;
  std::vector<std::unique_ptr<Entry<TriangleQF>>> exchanged, counted;

  static void Link(std::vector<std::unique_ptr<Entry<TriangleQF>>>& nodes) {
    for (size_t i = 1; i < nodes.size(); ++i) {
      nodes[i - 1]->next = nodes[i].get();
      nodes[i]->prev = nodes[i - 1].get();
    }
  }
  // Items in the given start order.
  Lists(const std::vector<Coord>& maxZ, const std::vector<size_t>& start) {
    for (const Coord z : maxZ) {
      triangles.push_back(std::make_unique<TriangleQF>());
      triangles.back()->maxZ = z;
    }
    for (const size_t i : start) {
      exchanged.push_back(std::make_unique<Entry<TriangleQF>>(triangles[i].get()));
      counted.push_back(std::make_unique<Entry<TriangleQF>>(triangles[i].get()));
    }
    Link(exchanged);
    Link(counted);
  }
  ~Lists() {
    for (auto* nodes : {&exchanged, &counted}) {
      for (auto& n : *nodes) n->prev = n->next = nullptr;
    }
  }
  static Entry<TriangleQF>* Head(std::vector<std::unique_ptr<Entry<TriangleQF>>>& nodes) {
    return nodes.empty() ? nullptr : nodes.front().get();
  }
  static std::vector<const TriangleQF*> Items(const std::vector<std::unique_ptr<Entry<TriangleQF>>>& nodes) {
    std::vector<const TriangleQF*> out;
    for (const auto& n : nodes) out.push_back(n->item);
    return out;
  }
};

// Keys drawn from a few values (ties everywhere) or from the whole range,
// extremes included; start orders shuffled, sorted, reversed.
TEST(DepthSortTwin, SameListAsTheExchangeSort) {
  std::mt19937 rng(2026);
  geometry::DepthSortQF sort;  // one sorter for all rounds: its buffers are reused
  const size_t sizes[] = {0, 1, 2, 47, 48, 49, 300, 2000};
  for (int round = 0; round < 400; ++round) {
    const size_t n = sizes[round % std::size(sizes)];
    const int spread = round % 3 == 0 ? 3 : round % 3 == 1 ? 40 : 65536;
    std::vector<Coord> maxZ(n);
    for (Coord& z : maxZ) {
      z = spread == 65536 ? static_cast<Coord>(static_cast<int>(rng() % 65536) - 32768)
                          : static_cast<Coord>(80 + static_cast<int>(rng() % spread));
    }
    if (n > 2 && round % 5 == 0) {
      maxZ[0] = 32767;
      maxZ[1] = -32768;
    }
    std::vector<size_t> start(n);
    for (size_t i = 0; i < n; ++i) start[i] = i;
    if (round % 4 == 1) std::reverse(start.begin(), start.end());
    if (round % 4 >= 2) std::shuffle(start.begin(), start.end(), rng);

    Lists lists(maxZ, start);
    geometry::ZSort(Lists::Head(lists.exchanged));
    sort.Sort(Lists::Head(lists.counted));
    ASSERT_EQ(Lists::Items(lists.counted), Lists::Items(lists.exchanged))
        << "round " << round << ", " << n << " triangles";
    // A second sort of a sorted list changes nothing, as with the exchange sort.
    sort.Sort(Lists::Head(lists.counted));
    ASSERT_EQ(Lists::Items(lists.counted), Lists::Items(lists.exchanged)) << "round " << round;
  }
}

Coord Around(std::mt19937& rng, int low, int high) {
  if (high <= low) return static_cast<Coord>(low);
  return static_cast<Coord>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
}

// Every field of every clip vertex, the count, the whole array: the
// shortcut must leave each triangle exactly as the passes do.
TEST(ScreenClipTwin, WindowShortcutLeavesTheSameTriangles) {
  std::mt19937 rng(77);
  const Coord sizes[][2] = {{479, 359}, {100, 50}, {1, 1}, {0, 0}, {-5, 30}};
  for (int round = 0; round < 6000; ++round) {
    const Coord width = sizes[round % std::size(sizes)][0];
    const Coord height = sizes[round % std::size(sizes)][1];
    TextureQF texture;
    texture.mode = static_cast<TextureQF::RenderMode>(1 + round % 3);
    std::vector<std::unique_ptr<TriangleQF>> pair;
    for (int k = 0; k < 2; ++k) pair.push_back(std::make_unique<TriangleQF>());
    TriangleQF& a = *pair[0];
    a.AddTexture(&texture);
    a.clipCount = static_cast<Coord>(rng() % 9);
    const bool inside = round % 2 == 0;
    for (VertexQF& v : a.clip) {
      v.x = inside ? Around(rng, 0, width - 1) : Around(rng, -60, width + 60);
      v.y = inside ? Around(rng, 0, height - 1) : Around(rng, -60, height + 60);
      v.z = Around(rng, 80, 900);
      v.tx = Around(rng, -100, 100);
      v.ty = Around(rng, -100, 100);
      v.mx = Around(rng, -100, 100);  // a field no pass carries
    }
    *pair[1] = a;
    Entry<TriangleQF> fastNode(pair[0].get()), plainNode(pair[1].get());
    geometry::XYClip(&fastNode, width, height);
    geometry::XYClipPlain(&plainNode, width, height);
    ASSERT_EQ(pair[0]->clipCount, pair[1]->clipCount) << "round " << round;
    ASSERT_EQ(std::memcmp(pair[0]->clip, pair[1]->clip, sizeof a.clip), 0) << "round " << round;
  }
}

}  // namespace
