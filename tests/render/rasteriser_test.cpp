// SPDX-License-Identifier: MIT
// The wireframe, flat and texture-mapped row actions on the shared edge
// walk, pixel by pixel.
#include <gtest/gtest.h>

#include "canvas.h"

namespace {

using Corners = std::vector<std::array<Coord, 4>>;

// One polygon and the pixels it must leave. Whole sets are compared, so a pixel too many fails
// just like a missing one.
struct PixelCase {
  const char* name;
  Corners polygon;
  // Row, first column and last column, both ends included. The order of the runs does not matter,
  // since they are turned into a set.
  std::vector<RowRun> runs;
};

// An edge covers, in a row, the columns from its x there to its x one row further down. In the
// first case the right edge steps by 320/256 = 1.25, so x goes 2, 3.25, 4.5, 5.75, 7 and covers
// columns 2-3, 3-4, 4-5 and 5-7. The bottom row stays empty, and so does a polygon without height
// or with only two corners.
TEST(Wireframe, Pixels) {
  const PixelCase cases[] = {
      {"slopes 320 and -128",
       {{2, 0}, {0, 4}, {7, 4}},
       {{0, 1, 3}, {1, 1, 1}, {1, 3, 4}, {2, 0, 1}, {2, 4, 5}, {3, 0, 0}, {3, 5, 7}}},
      {"square: side columns only",
       {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
       {{10, 10, 10}, {11, 10, 10}, {12, 10, 10}, {13, 10, 10}, {14, 10, 10}, {15, 10, 10}, {16, 10, 10},
        {17, 10, 10}, {18, 10, 10}, {19, 10, 10}, {10, 20, 20}, {11, 20, 20}, {12, 20, 20}, {13, 20, 20},
        {14, 20, 20}, {15, 20, 20}, {16, 20, 20}, {17, 20, 20}, {18, 20, 20}, {19, 20, 20}}},
      {"one row", {{1, 5}, {9, 5}, {20, 5}}, {}},
      {"two corners", {{1, 5}, {9, 9}}, {}},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.Polygon(c.polygon);
    canvas.renderer.RenderTriangleWire(&canvas.triangle);
    EXPECT_EQ(canvas.Written(), Pixels(c.runs)) << c.name;
  }
}

// The long edge crosses 35 columns in 25 rows, a slope of 358.4/256 that is cut to 358, so the
// lost fraction adds up on the way down.
TEST(Wireframe, TruncatedSlopeStopsShortOfEndVertex) {
  Canvas canvas;
  canvas.Polygon({{5, 5}, {40, 30}, {5, 30}});
  canvas.renderer.RenderTriangleWire(&canvas.triangle);
  const auto written = canvas.Written();
  std::set<Canvas::Pixel> row29;
  for (const auto& p : written) {
    if (p.second == 29) row29.insert(p);
  }
  // After 24 steps the edge is at 5 + 24 * 358 / 256 = 38.56 and after 25 at 39.96, so the last
  // row ends at column 39 and not at the vertex's 40.
  EXPECT_EQ(row29, Pixels({{29, 5, 5}, {29, 38, 39}}));
  EXPECT_EQ(written.count({5, 30}), 0u);
}

TEST(Wireframe, TiedTopPassesHorizontalEdge) {
  Canvas canvas;
  canvas.Polygon({{10, 10}, {20, 10}, {15, 20}});
  canvas.renderer.RenderTriangleWire(&canvas.triangle);
  const auto written = canvas.Written();
  EXPECT_EQ(written.count({15, 10}), 0u);  // the top edge is not drawn
  // The two top corners still appear, as the first pixels of the slanted sides.
  EXPECT_EQ(written.count({10, 10}), 1u);
  EXPECT_EQ(written.count({20, 10}), 1u);
}

// A flat row runs from the left edge's x to the right edge's x at that row, both truncated and
// both filled. Row 1 of the triangle lies between 1.5 and 3.25 and fills columns 1 to 3. Unlike
// the wireframe, it does not reach on to the x of the next row.
TEST(Flat, Pixels) {
  const PixelCase cases[] = {
      {"triangle", {{2, 0}, {0, 4}, {7, 4}}, {{0, 2, 2}, {1, 1, 3}, {2, 1, 4}, {3, 0, 5}}},
      {"one row", {{1, 5}, {9, 5}, {20, 5}}, {}},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.Polygon(c.polygon);
    canvas.renderer.RenderTrianglePoly(&canvas.triangle);
    EXPECT_EQ(canvas.Written(), Pixels(c.runs)) << c.name;
  }
}

TEST(Flat, SquareEitherWinding) {
  std::vector<RowRun> rows;
  // Eleven columns but ten rows: the right column is filled, the bottom row is not.
  for (int y = 10; y < 20; ++y) rows.push_back({y, 10, 20});
  for (const Corners& square :
       {Corners{{10, 10}, {20, 10}, {20, 20}, {10, 20}}, Corners{{10, 20}, {20, 20}, {20, 10}, {10, 10}}}) {
    Canvas canvas;
    canvas.Polygon(square);
    canvas.renderer.RenderTrianglePoly(&canvas.triangle);
    EXPECT_EQ(canvas.Written(), Pixels(rows));
  }
}

// Neighbours that share an edge overlap on it instead of leaving a gap.
TEST(Flat, SharedDiagonalBelongsToBoth) {
  Canvas upper, lower;
  upper.Polygon({{10, 10}, {20, 10}, {20, 20}});
  lower.Polygon({{10, 10}, {20, 20}, {10, 20}});
  upper.renderer.RenderTrianglePoly(&upper.triangle);
  lower.renderer.RenderTrianglePoly(&lower.triangle);
  const auto a = upper.Written(), b = lower.Written();
  // Rows shrink from 11 pixels to 2 in the upper triangle, 65 in all, and grow from 1 to 10 in the
  // lower, 55 in all.
  EXPECT_EQ(a.size(), 65u);
  EXPECT_EQ(b.size(), 55u);
  std::set<Canvas::Pixel> both;
  for (const auto& p : a) {
    if (b.count(p) != 0) both.insert(p);
  }
  std::set<Canvas::Pixel> diagonal;
  for (int k = 0; k < 10; ++k) diagonal.insert({10 + k, 10 + k});
  EXPECT_EQ(both, diagonal);
}

TEST(Flat, LastRowOfSlantedTriangle) {
  Canvas canvas;
  canvas.Polygon({{5, 5}, {40, 30}, {5, 30}});
  canvas.renderer.RenderTrianglePoly(&canvas.triangle);
  // The fill ends at column 38, the edge's x at the start of row 29; the wireframe of the same
  // polygon goes on to 39.
  EXPECT_EQ(canvas.Values(29, 4, 39),
            std::vector<int>({255, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                              7,   7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 255}));
  EXPECT_EQ(canvas.At(5, 30), 255);
}

TEST(Texture, SquareRightward) {
  Canvas canvas;
  canvas.RampTexture();
  canvas.Polygon({{10, 10, 0, 0}, {14, 10, 4, 0}, {14, 14, 4, 4}, {10, 14, 0, 4}});
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  // The ramp's texels hold their own index, 8 to a row. Four texels over five columns give a step
  // of 1024 / 5 = 204, so the offsets 0, 204, 408, 612 and 816 over 256 read texels 0, 0, 1, 2 and
  // 3.
  EXPECT_EQ(canvas.Values(10, 10, 14), std::vector<int>({0, 0, 1, 2, 3}));
  EXPECT_EQ(canvas.Values(11, 10, 14), std::vector<int>({8, 8, 9, 10, 11}));
  EXPECT_EQ(canvas.Values(13, 10, 14), std::vector<int>({24, 24, 25, 26, 27}));
  EXPECT_EQ(canvas.Values(14, 9, 15), std::vector<int>(7, 255));
}

TEST(Texture, SquareLeftward) {
  Canvas canvas;
  canvas.RampTexture();
  canvas.Polygon({{10, 10, 0, 0}, {10, 14, 0, 4}, {14, 14, 4, 4}, {14, 10, 4, 0}});
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  // Read from column 14 down to 10. The step is -204, and the offsets from texel 4 truncate toward
  // zero: 0, 0, -1, -2, -3. The result is therefore no mirror image of the rightward square, and
  // texel 0 is not reached.
  EXPECT_EQ(canvas.Values(10, 14, 10), std::vector<int>({4, 4, 3, 2, 1}));
}

// A textured row whose two sides meet in one column draws nothing, where a flat row would fill
// that pixel.
TEST(Texture, SingleTopVertexRowIsEmpty) {
  Canvas canvas;
  canvas.RampTexture();
  canvas.Polygon({{20, 10, 0, 0}, {10, 20, 0, 7}, {30, 20, 7, 7}});
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  const auto written = canvas.Written();
  std::set<Canvas::Pixel> row10, row11;
  for (const auto& p : written) {
    if (p.second == 10) row10.insert(p);
    if (p.second == 11) row11.insert(p);
  }
  EXPECT_TRUE(row10.empty());
  EXPECT_EQ(row11, Pixels({{11, 19, 21}}));
}

// The sides are less than a column apart except at row 150, where the middle vertex puts one at
// 101. Flat fills one pixel in the other 99 rows and two there; the textured fill skips the
// zero-width rows and keeps only those two.
TEST(Texture, SliverDrawsTwoPixelsWhereFlatFillsHundredOne) {
  Canvas flat(256, 256), textured(256, 256);
  textured.RampTexture();
  for (Canvas* c : {&flat, &textured}) c->Polygon({{100, 100}, {101, 150}, {100, 200}});
  flat.renderer.RenderTrianglePoly(&flat.triangle);
  textured.renderer.RenderTriangleText(&textured.triangle);
  EXPECT_EQ(flat.Written().size(), 101u);
  EXPECT_EQ(textured.Written().size(), 2u);
}

TEST(Texture, SpanEndingLeftOfColumnZeroStopsAtZero) {
  Canvas canvas(32, 32);
  canvas.RampTexture();
  // Wound down the left edge first, so the spans run leftward and end at column 0.
  canvas.Polygon({{0, 0, 0, 0}, {0, 20, 0, 7}, {15, 7, 7, 3}});
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  // column -1 of row y is the last byte of row y - 1
  for (int y = 0; y < 21; ++y) EXPECT_EQ(canvas.At(31, y), 255) << "row " << y;
  for (const auto& p : canvas.Written()) {
    EXPECT_LT(p.second, 20);
    EXPECT_LE(p.first, 15);
  }
  // Row 0 is left out because its span has no width. Row 19 still has one: 15 - 12 * 295 / 256
  // truncates to column 1.
  for (int y = 1; y < 20; ++y) EXPECT_NE(canvas.At(0, y), 255) << "row " << y;
}

TEST(Texture, TexelOf255IsWrittenLikeAnyOther) {
  Canvas canvas;
  canvas.RampTexture();
  for (int i = 0; i < 64; ++i) canvas.texture.pixels[i] = i % 2 == 0 ? 255 : 9;
  canvas.Polygon({{10, 10, 0, 0}, {14, 10, 4, 0}, {14, 14, 4, 4}, {10, 14, 0, 4}});
  canvas.texture.color = 3;
  // The flat fill goes underneath because the untouched surface is 255 too: a skipped texel would
  // show as 3.
  canvas.renderer.RenderTrianglePoly(&canvas.triangle);
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  EXPECT_EQ(canvas.Values(10, 10, 14), std::vector<int>({255, 255, 9, 255, 9}));
}

// A textured triangle needs a texture point for every corner and a texel
// buffer with at least one byte; otherwise nothing is drawn.
TEST(Texture, NotDrawnWithoutPointsOrTexels) {
  struct Case {
    const char* name;
    int points;
    int texels;
    bool drawn;
  };
  const Case cases[] = {
      {"complete", 3, 64, true},
      {"too few points", 2, 64, false},
      {"no buffer", 3, -1, false},
      {"empty buffer", 3, 0, false},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.RampTexture();
    // A negative count stands for no buffer at all, zero for a buffer of no bytes.
    if (c.texels < 0) {
      delete[] canvas.texture.pixels;
      canvas.texture.pixels = nullptr;
      canvas.texture.pixelCount = 0;
    } else if (c.texels == 0) {
      canvas.texture.AttachPixels(0);
    }
    for (int i = 0; i < c.points; ++i) canvas.texture.AddVertex(new VertexQF(0, 0));
    VertexQF corners[3];
    // Three corners for the point count to be measured against; the clip polygon is set separately
    // below.
    for (auto& v : corners) canvas.triangle.AddVertex(&v);
    canvas.Polygon({{10, 10, 0, 0}, {10, 14, 0, 4}, {14, 14, 4, 4}});
    canvas.renderer.RenderTriangleText(&canvas.triangle);
    EXPECT_EQ(!canvas.Written().empty(), c.drawn) << c.name;
  }
}

// Texture coordinates outside the texture read the buffer's first or last
// byte instead of memory outside it.
TEST(Texture, FetchesOutsideTheBufferAreClamped) {
  Canvas canvas;
  canvas.RampTexture(4, 4);
  canvas.texture.width = 8;  // a later width no longer matches the buffer
  canvas.Polygon({{10, 10, -40, -40}, {20, 10, 90, -40}, {20, 20, 90, 90}, {10, 20, -40, 90}});
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  // Row -40 and column -40 give a negative index, which is held at texel 0.
  EXPECT_EQ(canvas.At(10, 10), 0);
  // Row 77 of the texture at width 8 lies far past the 16 texels, so the last one, 15, is read.
  EXPECT_EQ(canvas.At(19, 19), 15);
}

}  // namespace
