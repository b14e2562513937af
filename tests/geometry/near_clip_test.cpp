// SPDX-License-Identifier: MIT
#include "geometry/near_clip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the clip against the near plane z = 80 on cases worked out by hand. Each test sets
// camera-space corners, calls ZClipTriangle and reads the polygon back from the triangle's own
// clip array and clipCount. The order of the vertices counts too: a crossing on the edge from the
// last corner to corner 0 comes first.
struct Point {
  Coord x, y, z;
  bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}

// A triangle whose corners are at the given camera-space positions.
struct Fixture {
  // The triangle points at these corners and the texture, so a Fixture must not be copied. The
  // constructor takes at most five points and does not check.
  VertexQF corners[5];
  TextureQF texture;
  TriangleQF triangle;

  Fixture(const std::vector<Point>& points, TextureQF::RenderMode mode = TextureQF::kPolygon) {
    texture.mode = mode;
    for (size_t i = 0; i < points.size(); ++i) {
      corners[i].wx = points[i].x;
      corners[i].wy = points[i].y;
      corners[i].wz = points[i].z;
      triangle.AddVertex(&corners[i]);
    }
    triangle.AddTexture(&texture);
  }

  std::vector<Point> Clip() const {
    std::vector<Point> out;
    for (int i = 0; i < triangle.clipCount; ++i)
      out.push_back({triangle.clip[i].x, triangle.clip[i].y, triangle.clip[i].z});
    return out;
  }
};

struct ClipCase {
  const char* name;
  std::vector<Point> corners;
  std::vector<Point> clip;
};

// In "vertex 0 in front", I(2->0) has t = 80 / 240 and x = 30 - 13.33 = 16.67, which becomes 16.
// Truncating the offset before the sum would give 17.
TEST(ZClip, CrossingsInOrder) {
  // I(a->b) of a behind and b in front lies where z = 80.
  const ClipCase cases[] = {
      {"all in front", {{1, 2, 100}, {3, 4, 200}, {5, 6, 80}}, {{1, 2, 100}, {3, 4, 200}, {5, 6, 80}}},
      {"all behind", {{1, 2, 79}, {3, 4, 0}, {5, 6, -100}}, {}},
      // vertex 0 behind: I(2->0), I(0->1), vertex 1, vertex 2
      {"vertex 0 behind",
       {{0, 0, 40}, {100, 50, 120}, {-10, 0, 120}},
       {{-5, 0, 80}, {50, 25, 80}, {100, 50, 120}, {-10, 0, 120}}},
      // vertex 0 in front, 1 and 2 behind: I(2->0), vertex 0, I(0->1)
      {"vertex 0 in front",
       {{-10, 0, 240}, {0, 0, 0}, {30, 0, 0}},
       {{16, 0, 80}, {-10, 0, 240}, {-3, 0, 80}}},
      // a corner exactly on the plane is inside and makes no crossing
      {"corner on plane", {{0, 0, 80}, {10, 0, 100}, {0, 10, 100}}, {{0, 0, 80}, {10, 0, 100}, {0, 10, 100}}},
  };
  for (const auto& c : cases) {
    Fixture f(c.corners);
    geometry::ZClipTriangle(&f.triangle);
    EXPECT_EQ(f.Clip(), c.clip) << c.name;
  }
}

TEST(ZClip, CrossingTruncatesTowardZero) {
  // A = (0, 0, 0), B = (-10, 0, 240): t = 1/3 and x = -3.33 becomes -3.
  Fixture f({{0, 0, 0}, {-10, 0, 240}, {-10, 5, 240}});
  // Rounding down would give -4; a positive x could not tell the two apart.
  geometry::ZClipTriangle(&f.triangle);
  ASSERT_EQ(f.triangle.clipCount, 4);
  EXPECT_EQ(f.Clip()[1], (Point{-3, 0, 80}));  // I(0->1)
}

TEST(ZClip, CarriesTextureCoordinatesOnlyWhenTextured) {
  // Only vertex 0 is behind, so clip[2] and clip[3] are vertices 1 and 2 with their own texture
  // points.
  Fixture f({{0, 0, 40}, {100, 50, 120}, {0, 10, 120}}, TextureQF::kTexture);
  f.texture.AddVertex(new VertexQF(0, 0));
  f.texture.AddVertex(new VertexQF(64, 32));
  f.texture.AddVertex(new VertexQF(10, 20));
  geometry::ZClipTriangle(&f.triangle);
  ASSERT_EQ(f.triangle.clipCount, 4);
  EXPECT_EQ(f.triangle.clip[1].tx, 32);  // I(0->1), t = 0.5
  EXPECT_EQ(f.triangle.clip[1].ty, 16);
  EXPECT_EQ(f.triangle.clip[2].tx, 64);
  EXPECT_EQ(f.triangle.clip[3].ty, 20);

  Fixture flat({{0, 0, 100}, {1, 0, 100}, {0, 1, 100}}, TextureQF::kPolygon);
  // A marker that an untextured clip must leave alone.
  flat.triangle.clip[0].tx = 99;
  geometry::ZClipTriangle(&flat.triangle);
  EXPECT_EQ(flat.triangle.clip[0].tx, 99);
}

TEST(ZClip, MissingTexturePointsGiveZero) {
  Fixture f({{0, 0, 100}, {1, 0, 100}, {0, 1, 100}}, TextureQF::kTexture);
  f.texture.AddVertex(new VertexQF(5, 6));
  // With 77 everywhere first, a zero below can only come from the clip.
  for (auto& v : f.triangle.clip) v.tx = v.ty = 77;
  geometry::ZClipTriangle(&f.triangle);
  EXPECT_EQ(f.triangle.clip[0].tx, 5);  // clip[0] is vertex 0
  EXPECT_EQ(f.triangle.clip[1].tx, 0);
  EXPECT_EQ(f.triangle.clip[2].ty, 0);
}

TEST(ZClip, TextureLessTriangleClipsAsUntextured) {
  Fixture f({{0, 0, 100}, {1, 0, 100}, {0, 1, 100}});
  f.triangle.texture = nullptr;
  geometry::ZClipTriangle(&f.triangle);
  EXPECT_EQ(f.triangle.clipCount, 3);
}

TEST(ZClip, NoCornersNoPolygon) {
  TriangleQF t;
  // A stale count, which must be reset even when there is nothing to clip.
  t.clipCount = 5;
  geometry::ZClipTriangle(&t);
  EXPECT_EQ(t.clipCount, 0);
}

}  // namespace
