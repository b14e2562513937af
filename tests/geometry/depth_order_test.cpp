// SPDX-License-Identifier: MIT
#include "geometry/depth_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/plane.h"

namespace {

// A registry-style list of triangles with given extents.
struct List {
  // Owns the triangles, whose index here is their identity in Order. Declared before the nodes, so
  // it outlives them on destruction; growing the vector moves the pointers, not the triangles, so
  // the nodes' item pointers stay valid.
  std::vector<std::unique_ptr<TriangleQF>> triangles;
  std::vector<std::unique_ptr<Entry<TriangleQF>>> nodes;

  // Links the nodes both ways in index order. n must be at least 1 for Head to be called.
  explicit List(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      triangles.push_back(std::make_unique<TriangleQF>());
      nodes.push_back(std::make_unique<Entry<TriangleQF>>(triangles.back().get()));
      if (i > 0) {
        nodes[i - 1]->next = nodes[i].get();
        nodes[i]->prev = nodes[i - 1].get();
      }
    }
  }
  // Clears the links first, so that no node being destroyed points to one already gone.
  ~List() {
    for (auto& n : nodes) n->prev = n->next = nullptr;
  }
  Entry<TriangleQF>* Head() { return nodes.front().get(); }
  // The list's items as indices into triangles.
  std::vector<int> Order() const {
    // Goes through the nodes in creation order and not along their links, so it shows items that
    // moved. For depths {100, 300, 200} the sorted result is {1, 2, 0}: the first node now holds
    // triangle 1.
    std::vector<int> out;
    for (const auto& n : nodes) {
      for (size_t i = 0; i < triangles.size(); ++i) {
        if (n->item == triangles[i].get()) out.push_back(static_cast<int>(i));
      }
    }
    return out;
  }
};

TEST(Extents, OverTheClipPolygon) {
  List list(2);
  TriangleQF& five = *list.triangles[0];
  // No extreme lies at corner 0, so a result that keeps its starting values fails.
  const Coord xs[] = {5, -3, 9, 0, 2}, ys[] = {1, 7, -2, 4, 0}, zs[] = {100, 80, 120, 90, 110};
  for (int i = 0; i < 5; ++i) {
    five.clip[i].x = xs[i];
    five.clip[i].y = ys[i];
    five.clip[i].z = zs[i];
  }
  five.clip[5].x = 99;  // beyond clipCount
  five.clipCount = 5;
  TriangleQF& empty = *list.triangles[1];
  empty.clip[0].x = 7;
  empty.clip[0].z = 300;
  empty.clipCount = 0;
  geometry::Extents(list.Head());
  EXPECT_EQ(five.minX, -3);
  EXPECT_EQ(five.maxX, 9);
  EXPECT_EQ(five.minY, -2);
  EXPECT_EQ(five.maxY, 7);
  EXPECT_EQ(five.minZ, 80);
  EXPECT_EQ(five.maxZ, 120);
  // a triangle without a polygon takes clip[0] all the same
  EXPECT_EQ(empty.minX, 7);
  EXPECT_EQ(empty.maxZ, 300);
}

// The depths are given in list order; `order` names the triangle each node should hold afterwards.
struct SortCase {
  std::vector<Coord> maxZ;
  std::vector<int> order;
};

// Equal depths must keep their order: in {100, 100, 200, 100} triangle 2 moves to the front and 0,
// 1, 3 follow as they were.
TEST(ZSort, StableGreatestFirst) {
  const SortCase cases[] = {
      {{100, 300, 200}, {1, 2, 0}},       {{100, 100, 200, 100}, {2, 0, 1, 3}},  // p, q, r, s -> r, p, q, s
      {{5, 4, 3, 2, 1}, {0, 1, 2, 3, 4}}, {{1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},   {{7}, {0}},
  };
  for (const auto& c : cases) {
    List list(c.maxZ.size());
    for (size_t i = 0; i < c.maxZ.size(); ++i) list.triangles[i]->maxZ = c.maxZ[i];
    geometry::ZSort(list.Head());
    EXPECT_EQ(list.Order(), c.order);
  }
}

// ZSort never relinks: the nodes stay, the items move.
TEST(ZSort, ExchangesItemsNotLinks) {
  List list(3);
  list.triangles[2]->maxZ = 9;
  Entry<TriangleQF>* second = list.nodes[1].get();
  geometry::ZSort(list.Head());
  EXPECT_EQ(list.Head()->next, second);
  EXPECT_EQ(list.Head()->item, list.triangles[2].get());
}

// The boxes share y from 5 to 10 throughout, so x decides: a common edge at 10 is an overlap, a
// gap from 10 to 11 is not.
TEST(XYOverlap, TouchingBoxesOverlap) {
  TriangleQF a, b;
  a.minX = 0, a.maxX = 10, a.minY = 0, a.maxY = 10;
  b.minX = 10, b.maxX = 20, b.minY = 5, b.maxY = 15;
  EXPECT_TRUE(geometry::XYOverlap(&a, &b));
  b.minX = 11;
  EXPECT_FALSE(geometry::XYOverlap(&a, &b));
}

// Camera-space corners of a triangle.
struct Corners {
  // The triangle is given the addresses of these vertices, so a Corners object has to stay in
  // place while its triangle is in use.
  VertexQF v[3];
  TriangleQF t;
  // Takes at most three points; with two it makes an incomplete triangle, which the plane tests
  // must cope with.
  Corners(std::initializer_list<std::array<Coord, 3>> points) {
    int i = 0;
    for (const auto& p : points) {
      v[i].wx = p[0];
      v[i].wy = p[1];
      v[i].wz = p[2];
      t.AddVertex(&v[i]);
      ++i;
    }
  }
};

// The edges from P0 are (0, 10, 0) and (10, 0, 0), whose cross product is (0, 0, -100), and d =
// 100 * 100 = 10000. Swapping two corners flips all signs and makes the triangle a back face; two
// corners never make one.
TEST(Plane, ExampleAndBackface) {
  Corners b({{0, 0, 100}, {0, 10, 100}, {10, 0, 100}});
  const PlaneQF plane = PlaneQF::Of(b.t);
  EXPECT_EQ(plane.nx, 0);
  EXPECT_EQ(plane.ny, 0);
  EXPECT_EQ(plane.nz, -100);
  EXPECT_EQ(plane.d, 10000);
  EXPECT_FALSE(geometry::Backface(&b.t));
  Corners reversed({{0, 0, 100}, {10, 0, 100}, {0, 10, 100}});
  EXPECT_TRUE(geometry::Backface(&reversed.t));
  Corners two({{0, 0, 100}, {10, 0, 100}});
  EXPECT_FALSE(geometry::Backface(&two.t));
}

// The plane is that of the second argument in Inside and of the first in Outside. On b's plane z =
// 100 gives 0, which passes both; z = 101 gives -100 and fails Inside; z = 99 gives +100 and fails
// Outside. One such corner is enough to fail.
TEST(Plane, InsideAndOutside) {
  Corners b({{0, 0, 100}, {0, 10, 100}, {10, 0, 100}});
  Corners onPlane({{5, 5, 100}, {1, 2, 100}, {-3, 7, 100}});
  EXPECT_TRUE(geometry::Inside(&onPlane.t, &b.t));
  Corners behind({{5, 5, 100}, {1, 2, 101}, {-3, 7, 100}});
  EXPECT_FALSE(geometry::Inside(&behind.t, &b.t));
  // b's plane has nz < 0: points farther away are on the negative side
  EXPECT_TRUE(geometry::Outside(&b.t, &behind.t));
  Corners nearer({{5, 5, 100}, {1, 2, 99}, {-3, 7, 100}});
  EXPECT_FALSE(geometry::Outside(&b.t, &nearer.t));
  Corners two({{0, 0, 100}, {10, 0, 100}});
  EXPECT_TRUE(geometry::Inside(&two.t, &b.t));
  EXPECT_TRUE(geometry::Outside(&b.t, &two.t));
}

// Side values beyond +-447 do not fit 32 bits; they are exact in 64.
TEST(Plane, LargeCoordinatesAreExact) {
  Corners big({{-30000, -30000, 30000}, {30000, -30000, 30000}, {0, 30000, 32000}});
  const PlaneQF plane = PlaneQF::Of(big.t);
  VertexQF probe;
  probe.wx = 30000;
  probe.wy = 30000;
  probe.wz = 100;
  // By hand: P1 - P0 = (60000, 0, 0) and P2 - P0 = (30000, 60000, 2000), so
  // n = (0, -120 000 000, 3 600 000 000) and d = -(n . P0) = -111 600 000 000 000.
  EXPECT_EQ(plane.nx, 0);
  EXPECT_EQ(plane.ny, -120000000);
  // This component alone is above the signed 32-bit maximum of 2 147 483 647.
  EXPECT_EQ(plane.nz, 3600000000);
  EXPECT_EQ(plane.d, -111600000000000);
  // n . probe + d = -3 600 000 000 000 + 360 000 000 000 - 111 600 000 000 000.
  EXPECT_EQ(plane.Side(probe), -114840000000000);
}

// Painters exchanges a neighbouring pair only when b lies at a's greatest
// depth, their boxes overlap and neither plane test holds.
TEST(Painters, ExchangeRules) {
  Corners far({{0, 0, 200}, {0, 10, 100}, {10, 0, 100}});   // tilted
  Corners near({{0, 0, 100}, {0, 10, 200}, {10, 0, 200}});  // tilted the other way
  struct Case {
    const char* name;
    // An exchange needs these two to be equal; 200 against 150 leaves the order alone.
    Coord aMaxZ, bMinZ;
    Coord bMinX;
    bool exchanged;
  };
  const Case cases[] = {
      {"depth ranges overlap but not equal", 200, 150, 0, false},
      {"boxes apart", 200, 200, 50, false},
      {"both tests fail", 200, 200, 0, true},
  };
  for (const auto& c : cases) {
    List list(2);
    *list.triangles[0] = far.t;
    *list.triangles[1] = near.t;
    TriangleQF& a = *list.triangles[0];
    TriangleQF& b = *list.triangles[1];
    // The extents are set by hand and not by Extents, so that depth and box can vary while the
    // corners, and with them the plane tests, stay the same.
    a.minX = 0, a.maxX = 10, a.minY = 0, a.maxY = 10, a.maxZ = c.aMaxZ;
    b.minX = c.bMinX, b.maxX = c.bMinX + 10, b.minY = 0, b.maxY = 10, b.minZ = c.bMinZ;
    // Each triangle crosses the other's plane. Corner (0, 0, 200) of a has side value -10000 on
    // b's plane, so Inside fails; corner (0, 0, 100) of b has +10000 on a's plane, so Outside
    // fails. Only depth and boxes are left to decide each case.
    const bool inside = geometry::Inside(&a, &b);
    const bool outside = geometry::Outside(&a, &b);
    ASSERT_FALSE(inside || outside);
    geometry::Painters(list.Head());
    EXPECT_EQ(list.Order(), c.exchanged ? std::vector<int>({1, 0}) : std::vector<int>({0, 1})) << c.name;
  }
}

}  // namespace
