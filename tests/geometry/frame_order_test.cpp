// SPDX-License-Identifier: MIT
// The order of a regular scene on walk numbers (geometry::FrameOrderQF)
// against the stages on the list (ZSort, then Painters), frame after frame
// from the order the last frame left, whole and cut into 2 to 15 parts: the
// same order every frame. The triangles lie at a few depths, many flat at
// one of them, with boxes that overlap and planes that face both ways, so
// the overlap pass exchanges pairs and carries triangles several places.
#include "geometry/frame_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "geometry/depth_order.h"
#include "scene/entry.h"

namespace {

struct Scene {
  std::vector<std::unique_ptr<VertexQF>> corners;
  std::vector<std::unique_ptr<TriangleQF>> triangles;  // by walk number
  std::vector<TriangleQF*> walk;
  std::vector<std::unique_ptr<Entry<TriangleQF>>> nodes;  // the list, for the stages

  Scene(size_t n, std::mt19937& rng) {
    for (size_t j = 0; j < n; ++j) {
      triangles.push_back(std::make_unique<TriangleQF>());
      walk.push_back(triangles.back().get());
      for (int k = 0; k < 3; ++k) {
        corners.push_back(std::make_unique<VertexQF>());
        triangles.back()->AddVertex(corners.back().get());
      }
    }
    for (size_t j = 0; j < n; ++j) {
      nodes.push_back(std::make_unique<Entry<TriangleQF>>(walk[j]));
      if (j > 0) {
        nodes[j - 1]->next = nodes[j].get();
        nodes[j]->prev = nodes[j - 1].get();
      }
    }
    Move(rng);
  }
  ~Scene() {
    for (auto& node : nodes) node->prev = node->next = nullptr;
  }

  // New corners and extents, as a turn gives them.
  void Move(std::mt19937& rng) {
    for (TriangleQF* t : walk) {
      const auto depth = static_cast<Coord>(100 + 10 * (rng() % 6));
      const bool flat = rng() % 2 == 0;
      Coord low = depth, high = depth;
      for (int k = 0; k < 3; ++k) {
        VertexQF& v = *t->vertices[k];
        v.wx = static_cast<Coord>(rng() % 60);
        v.wy = static_cast<Coord>(rng() % 60);
        v.wz = flat || k == 0 ? depth : static_cast<Coord>(depth - static_cast<Coord>(rng() % 20));
        low = std::min(low, v.wz);
        high = std::max(high, v.wz);
      }
      t->minZ = low;
      t->maxZ = high;
      t->minX = static_cast<Coord>(rng() % 100);
      t->maxX = static_cast<Coord>(t->minX + rng() % 40);
      t->minY = static_cast<Coord>(rng() % 100);
      t->maxY = static_cast<Coord>(t->minY + rng() % 40);
    }
  }

  void Fill(geometry::FrameOrderQF& order) const {
    for (size_t j = 0; j < walk.size(); ++j) {
      const TriangleQF& t = *walk[j];
      order.Walked()[j] = geometry::WalkedQF{walk[j], geometry::DepthSortQF::KeyOf(t),
                                             geometry::BoxQF{t.minX, t.maxX, t.minY, t.maxY},
                                             geometry::FrameOrderQF::PlaneFlag(t)};
    }
  }

  std::vector<const TriangleQF*> List() const {
    std::vector<const TriangleQF*> out;
    for (const Entry<TriangleQF>* node = nodes.front().get(); node != nullptr; node = node->next) {
      out.push_back(node->item);
    }
    return out;
  }
  std::vector<const TriangleQF*> Order(const geometry::FrameOrderQF& order) const {
    std::vector<const TriangleQF*> out;
    for (size_t i = 0; i < order.Count(); ++i) out.push_back(walk[order.Order()[i]]);
    return out;
  }
};

void SortAndExchange(geometry::FrameOrderQF& order, int parts) {
  if (parts == 0) {
    order.Sort();
    order.Exchange();
    return;
  }
  for (int p = 0; p < parts; ++p) order.SortCount(p, parts);
  if (order.SortPlan(parts)) {
    for (int p = parts - 1; p >= 0; --p) order.SortScatter(p, parts);
    for (int p = 0; p < parts; ++p) order.SortCountHigh(p, parts);
    order.SortPlanHigh(parts);
    for (int p = parts - 1; p >= 0; --p) order.SortScatterHigh(p, parts);
  }
  order.ExchangePlan(parts);
  for (int p = parts - 1; p >= 0; --p) order.Exchange(p);
}

TEST(FrameOrder, WholeAndInPartsLeavesTheOrderOfTheStagesOnTheList) {
  std::mt19937 rng(23);
  int exchanged = 0;  // frames in which the overlap pass moved something
  for (const size_t n : {size_t{2}, size_t{50}, size_t{700}, size_t{3000}}) {
    Scene scene(n, rng);
    // parts 0: the whole order at once.
    std::vector<std::unique_ptr<geometry::FrameOrderQF>> orders;
    std::vector<uint32_t> start(n);
    for (uint32_t j = 0; j < n; ++j) start[j] = j;
    for (int i = 0; i < 6; ++i) {
      orders.push_back(std::make_unique<geometry::FrameOrderQF>());
      orders.back()->Start(start.data(), n);
    }
    const int partsOf[] = {0, 1, 2, 3, 8, 15};
    for (int frame = 0; frame < 12; ++frame) {
      scene.Move(rng);
      geometry::ZSort(scene.nodes.front().get());
      const std::vector<const TriangleQF*> sorted = scene.List();
      geometry::Painters(scene.nodes.front().get());
      const std::vector<const TriangleQF*> expected = scene.List();
      if (expected != sorted) ++exchanged;
      for (size_t i = 0; i < orders.size(); ++i) {
        scene.Fill(*orders[i]);
        SortAndExchange(*orders[i], partsOf[i]);
        ASSERT_EQ(scene.Order(*orders[i]), expected)
            << n << " triangles, " << partsOf[i] << " parts, frame " << frame;
        orders[i]->Keep();
      }
    }
  }
  EXPECT_GT(exchanged, 20);
}

}  // namespace
