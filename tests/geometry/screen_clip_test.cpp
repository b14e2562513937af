// SPDX-License-Identifier: MIT
#include "geometry/screen_clip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the clip of projected polygons against the window, whose last inside column is width - 1
// and last inside row height - 1. A Fixture writes the polygon straight into the triangle's clip
// array, XYClipTriangle cuts it there edge by edge, and the tests read back what clipCount covers.
// Positions, depth and tx are compared, because the left and right edges weight the texture by
// depth while the top edge does not.
struct ClipVertex {
  Coord x, y, z, tx;
  bool operator==(const ClipVertex&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ClipVertex& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << " tx " << v.tx << ')';
}

struct Fixture {
  TextureQF texture;
  TriangleQF triangle;

  // The polygon must fit the triangle's clip array; the loop does not check. Textured is the
  // default, so that tx is carried to the crossings.
  Fixture(const std::vector<ClipVertex>& polygon, TextureQF::RenderMode mode = TextureQF::kTexture) {
    texture.mode = mode;
    triangle.AddTexture(&texture);
    for (size_t i = 0; i < polygon.size(); ++i) {
      triangle.clip[i].x = polygon[i].x;
      triangle.clip[i].y = polygon[i].y;
      triangle.clip[i].z = polygon[i].z;
      triangle.clip[i].tx = polygon[i].tx;
    }
    triangle.clipCount = static_cast<Coord>(polygon.size());
  }
  std::vector<ClipVertex> Clip() const {
    std::vector<ClipVertex> out;
    for (int i = 0; i < triangle.clipCount; ++i) {
      const VertexQF& v = triangle.clip[i];
      out.push_back({v.x, v.y, v.z, v.tx});
    }
    return out;
  }
};

struct Case {
  const char* name;
  std::vector<ClipVertex> in;
  std::vector<ClipVertex> out;
};

// In the left case z = 200 and tx = 64 * 0.25 = 16, where a linear tx would be 32. In the right
// case 64 * 2/11 = 11.6 becomes 11.
TEST(XYClip, Crossings) {
  const Case cases[] = {
      {"inside unchanged",
       {{10, 10, 100, 1}, {20, 10, 100, 2}, {10, 20, 100, 3}},
       {{10, 10, 100, 1}, {20, 10, 100, 2}, {10, 20, 100, 3}}},
      {"on the edges is inside",
       {{0, 0, 100, 1}, {478, 0, 100, 2}, {0, 358, 100, 3}},
       {{0, 0, 100, 1}, {478, 0, 100, 2}, {0, 358, 100, 3}}},
      // left edge: t = 0.5, depth-weighted s = 0.25
      {"left, depth weighted",
       {{-10, 100, 100, 0}, {10, 120, 300, 64}, {10, 100, 300, 64}},
       {{0, 100, 200, 16}, {0, 110, 200, 16}, {10, 120, 300, 64}, {10, 100, 300, 64}}},
      // top edge: t = 0.5 for the texture too
      {"top, linear",
       {{100, -10, 100, 0}, {120, 10, 300, 64}, {100, 10, 300, 64}},
       {{100, 0, 200, 32}, {110, 0, 200, 32}, {120, 10, 300, 64}, {100, 10, 300, 64}}},
      // right edge at column 478: t = 0.4, s = 2/11
      {"right, depth weighted",
       {{470, 50, 100, 0}, {490, 50, 300, 64}, {470, 60, 100, 0}},
       {{470, 50, 100, 0}, {478, 50, 180, 11}, {478, 56, 180, 11}, {470, 60, 100, 0}}},
      {"column width is outside", {{479, 10, 100, 0}, {479, 20, 100, 0}, {479, 30, 100, 0}}, {}},
  };
  for (const auto& c : cases) {
    Fixture f(c.in);
    geometry::XYClipTriangle(&f.triangle, 479, 359);
    EXPECT_EQ(f.Clip(), c.out) << c.name;
  }
}

// Each edge here removes one vertex and adds two, so the count goes from 3 to 4 at the left and to
// 5 at the top.
TEST(XYClip, CornerGainsOneVertexPerEdge) {
  Fixture f({{-10, 100, 100, 0}, {20, 100, 100, 0}, {20, -10, 100, 0}}, TextureQF::kPolygon);
  geometry::XYClipTriangle(&f.triangle, 479, 359);
  // left cuts (-10,100)-(20,-10) and (20,100)-(-10,100); top cuts two more
  EXPECT_EQ(f.triangle.clipCount, 5);
  for (const auto& v : f.Clip()) {
    EXPECT_GE(v.x, 0);
    EXPECT_GE(v.y, 0);
  }
}

TEST(XYClip, FewCornersUntouchedAndOffscreenEmptied) {
  // Both points lie outside the window, yet with fewer than three corners the count and the
  // coordinates must stay.
  Fixture two({{-100, -100, 100, 0}, {-50, -50, 100, 0}});
  geometry::XYClipTriangle(&two.triangle, 479, 359);
  EXPECT_EQ(two.triangle.clipCount, 2);
  EXPECT_EQ(two.triangle.clip[0].x, -100);

  Fixture left({{-30, 10, 100, 0}, {-20, 10, 100, 0}, {-20, 20, 100, 0}});
  geometry::XYClipTriangle(&left.triangle, 479, 359);
  EXPECT_EQ(left.triangle.clipCount, 0);
  // An emptied polygon leaves old coordinates in the array, so only clipCount tells what is valid.
  EXPECT_EQ(left.triangle.clip[0].x, -30);  // the later passes did not run
}

// A non-convex polygon whose crossings overflow the output leaves the
// triangle without a polygon instead of writing past the array.
TEST(XYClip, OverflowLeavesNoPolygon) {
  // The corners alternate between x = -50 and x = 50, so all 12 edges, the closing one included,
  // cross the left edge. With the 6 corners inside, that pass alone would put out 18 vertices.
  std::vector<ClipVertex> zigzag;
  for (int i = 0; i < 12; ++i)
    zigzag.push_back({static_cast<Coord>(i % 2 == 0 ? -50 : 50), static_cast<Coord>(10 + i * 5), 100, 0});
  Fixture f(zigzag, TextureQF::kPolygon);
  geometry::XYClipTriangle(&f.triangle, 479, 359);
  EXPECT_EQ(f.triangle.clipCount, 0);
}

}  // namespace
