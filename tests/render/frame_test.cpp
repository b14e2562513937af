// SPDX-License-Identifier: MIT
// The renderer object: frame sizes, the erase, camera-space placement, the
// back-face test and dispatch, and the pipeline's order.
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"

namespace {

// A frame's size is right minus left and bottom minus top with the fraction dropped, not a count
// of pixels: 0 to 479 gives 479, though such a row holds 480 pixels.
TEST(RenderFrame, SizesTruncate) {
  struct Case {
    BRect frame;
    Coord width, height;
  };
  const Case cases[] = {
      {BRect(0, 0, 479, 359), 479, 359},
      {BRect(0, 0, 479.9f, 359.9f), 479, 359},
      {BRect(10, 20, 110, 70), 100, 50},
  };
  BBitmap bitmap(BRect(0, 0, 479, 359), B_CMAP8);
  for (const auto& c : cases) {
    RenderQF renderer(c.frame, "r", &bitmap);
    EXPECT_EQ(renderer.width, c.width);
    EXPECT_EQ(renderer.height, c.height);
    // The row stride comes from the bitmap and not from the frame, so it stays 480 even for the
    // frame 100 wide.
    EXPECT_EQ(renderer.bytesPerRow, 480);
    EXPECT_EQ(renderer.bits, bitmap.Bits());
  }
}

// Blocks are counted over the whole buffer and run across row ends: 20 x 2 is 40 bytes, so one
// block of 32 is erased and the last 8 stay. 12 x 2 and 28 x 1 hold less than one block and keep
// every byte.
TEST(RenderFrame, EraseWritesWhole32ByteBlocks) {
  struct Case {
    int bytesPerRow, rows;
    int erased;
  };
  const Case cases[] = {{480, 360, 172800}, {20, 2, 32}, {12, 2, 0}, {28, 1, 0}};
  for (const auto& c : cases) {
    BBitmap bitmap(BRect(0, 0, static_cast<float>(c.bytesPerRow - 1), static_cast<float>(c.rows - 1)),
                   B_CMAP8);
    // The expected totals assume rows without padding, so a bitmap with another stride must stop
    // the test before the fill.
    ASSERT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
    auto* bits = static_cast<uint8_t*>(bitmap.Bits());
    std::fill(bits, bits + c.bytesPerRow * c.rows, 7);
    RenderQF renderer(bitmap.Bounds(), "r", &bitmap);
    renderer.Erase();
    int erased = 0;
    for (int i = 0; i < c.bytesPerRow * c.rows; ++i) {
      if (bits[i] == 255) {
        // The two counters stay equal only while no untouched byte has come before, so a gap fails
        // at the next erased byte.
        EXPECT_EQ(i, erased) << "erased bytes are one run from the start";
        ++erased;
      }
    }
    EXPECT_EQ(erased, c.erased) << c.bytesPerRow << " x " << c.rows;
  }
}

// Each vertex gets its t coordinates plus the origin of its own mesh: 5 + 10, 6 - 20 and -7 + 300
// for the first. The sum wraps at 16 bits and does not saturate: 32767 + 1 becomes -32768.
TEST(RenderFrame, UnimatrixAddsTheMeshOrigin) {
  BBitmap bitmap(BRect(0, 0, 63, 63), B_CMAP8);
  RenderQF renderer(bitmap.Bounds(), "r", &bitmap);
  LatticeQF* lattice = renderer.CreateLattice("L");
  auto* a = new MeshQF();
  auto* b = new MeshQF();
  lattice->AddMesh(a, "a");
  lattice->AddMesh(b, "b");
  auto* va = new VertexQF(0, 0, 0);
  auto* vb = new VertexQF(0, 0, 0);
  a->AddVertex(va, 1);
  b->AddVertex(vb, 1);
  a->origin->wx = 10, a->origin->wy = -20, a->origin->wz = 300;
  va->tx = 5, va->ty = 6, va->tz = -7;
  b->origin->wx = 32767;
  vb->tx = 1;
  renderer.Unimatrix(lattice);
  EXPECT_EQ(va->wx, 15);
  EXPECT_EQ(va->wy, -14);
  EXPECT_EQ(va->wz, 293);
  EXPECT_EQ(vb->wx, -32768);
}

struct Camera {
  Coord x, y, z;
};

// A triangle with camera-space corners p, q, r, drawn flat in colour 7 on
// its own clip polygon.
struct DispatchFixture : Canvas {
  VertexQF corners[3];
  DispatchFixture(Camera p, Camera q, Camera r, int32_t mode) {
    const Camera all[] = {p, q, r};
    for (int i = 0; i < 3; ++i) {
      corners[i].wx = all[i].x, corners[i].wy = all[i].y, corners[i].wz = all[i].z;
      triangle.AddVertex(&corners[i]);
    }
    // The cast lets a test pass modes that have no drawing routine, such as 0, 4 and -1.
    texture.mode = static_cast<TextureQF::RenderMode>(mode);
    // The ramp's values end at 63, so no texel drawn from it can be mistaken for the transparent
    // 255 that Written looks for.
    RampTexture();
    for (int i = 0; i < 3; ++i) texture.AddVertex(new VertexQF(0, 0));
    // The clip polygon is the same whatever the camera corners are: they decide only whether the
    // triangle is drawn, not which pixels.
    Polygon({{10, 10, 1, 1}, {10, 20, 1, 1}, {20, 20, 1, 1}});
  }
};

// The value equals p · (r × q): positive for a front face, negated when two corners swap, 0 when
// the triangle is seen edge on. In the first case only z counts, 100 * (10 * 10) = 10000.
TEST(RenderTriangle, BackfaceValue) {
  struct Case {
    Camera p, q, r;
    int64_t s;
  };
  const Case cases[] = {
      {{0, 0, 100}, {0, 10, 100}, {10, 0, 100}, 10000},
      {{0, 0, 100}, {10, 0, 100}, {0, 10, 100}, -10000},
      {{0, 0, 100}, {5, 5, 100}, {10, 10, 100}, 0},
      // beyond +-710 the value no longer fits 32 bits and is exact in 64
      {{-2000, 0, 2000}, {0, 2000, 2000}, {2000, 0, 2000}, 16000000000LL},
  };
  for (const auto& c : cases) {
    DispatchFixture f(c.p, c.q, c.r, TextureQF::kPolygon);
    EXPECT_EQ(BackfaceValue(f.triangle), c.s);
  }
}

TEST(RenderTriangle, DispatchByModeAfterBackfaceTest) {
  struct Case {
    const char* name;
    Camera q, r;
    int32_t mode;
    size_t pixels;  // written pixels of the 10 x 10 polygon
  };
  // Only modes 1 to 3 draw. The last two cases use the flat mode that gives 55 pixels elsewhere,
  // so their 0 comes from the back-face test, which rejects a value of 0 as well as a negative
  // one.
  const Case cases[] = {
      {"wire", {0, 10, 100}, {10, 0, 100}, 1, 29},     {"flat", {0, 10, 100}, {10, 0, 100}, 2, 55},
      {"texture", {0, 10, 100}, {10, 0, 100}, 3, 54},  {"mode 0", {0, 10, 100}, {10, 0, 100}, 0, 0},
      {"mode 4", {0, 10, 100}, {10, 0, 100}, 4, 0},    {"mode -1", {0, 10, 100}, {10, 0, 100}, -1, 0},
      {"back face", {10, 0, 100}, {0, 10, 100}, 2, 0}, {"edge on", {5, 5, 100}, {10, 10, 100}, 2, 0},
  };
  for (const auto& c : cases) {
    DispatchFixture f({0, 0, 100}, c.q, c.r, c.mode);
    f.renderer.RenderTriangle(&f.triangle);
    EXPECT_EQ(f.Written().size(), c.pixels) << c.name;
  }
}

TEST(RenderTriangle, TwoCornersSkipTheBackfaceTest) {
  DispatchFixture f({0, 0, 100}, {10, 0, 100}, {0, 10, 100}, TextureQF::kPolygon);  // a back face
  // These corners draw nothing as a full triangle. With the count at 2 the test is passed over and
  // the clip polygon, still of three corners, is filled whole.
  f.triangle.vertexCount = 2;
  f.renderer.RenderTriangle(&f.triangle);
  EXPECT_EQ(f.Written().size(), 55u);
}

TEST(RenderTriangle, WithoutTextureNothingIsDrawn) {
  // Front facing and in flat mode, this would fill 55 pixels, so the missing texture alone
  // accounts for the empty surface.
  DispatchFixture f({0, 0, 100}, {0, 10, 100}, {10, 0, 100}, TextureQF::kPolygon);
  f.triangle.texture = nullptr;
  f.renderer.RenderTriangle(&f.triangle);
  EXPECT_TRUE(f.Written().empty());
}

TEST(Render, EmptyRegistryLeavesSurfaceTransparent) {
  Canvas canvas;
  // The canvas starts out erased, so it is dirtied first: only an erase within Render can clear
  // it. Its 4096 bytes are 128 whole blocks, which leaves no remainder.
  std::fill_n(static_cast<uint8_t*>(canvas.bitmap.Bits()), 64 * 64, 3);
  canvas.renderer.Render();
  EXPECT_TRUE(canvas.Written().empty());
}

}  // namespace
