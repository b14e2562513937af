// SPDX-License-Identifier: MIT
// Thousands of random and hostile polygons: huge coordinates, non-convex,
// degenerate, texture coordinates far outside the texture. The surface sits
// inside a larger bitmap whose extra columns and rows are guard bytes; none
// may change, and under AddressSanitizer nothing outside a buffer is read.
#include <gtest/gtest.h>

#include <random>

#include "canvas.h"
#include "render/texture_fill.h"

namespace {

constexpr int kGuardColumns = 24;
constexpr int kGuardRows = 16;
constexpr uint8_t kGuard = 0xA5;

// The renderer's frame covers 480 by 360 pixels of a larger bitmap, so a write just past its right
// or bottom edge lands in memory the test can inspect. The bitmap is declared first because the
// renderer is constructed with its address.
struct GuardedSurface {
  BBitmap bitmap{BRect(0, 0, 479 + kGuardColumns, 359 + kGuardRows), B_CMAP8};
  RenderQF renderer{BRect(0, 0, 479, 359), "stress", &bitmap};

  uint8_t* Bits() { return static_cast<uint8_t*>(bitmap.Bits()); }
  int Pitch() const { return bitmap.BytesPerRow(); }

  // Erase covers whole rows of the pitch, guard columns included: those get
  // the transparent index, which no stress drawing uses.
  void Reset() {
    // The guard fill must come before the erase: the erase then leaves 255 in the first 360 rows,
    // and only the rows below keep kGuard.
    std::fill_n(Bits(), Pitch() * (360 + kGuardRows), kGuard);
    renderer.Erase();
  }

  // A failed ASSERT returns from this helper only, so callers must test HasFatalFailure themselves
  // to stop.
  void ExpectGuardsIntact() {
    for (int y = 0; y < 360 + kGuardRows; ++y) {
      // Going up to the pitch also checks any padding bytes after the guard columns.
      for (int x = 0; x < Pitch(); ++x) {
        if (x < 480 && y < 360) continue;
        const uint8_t expected = y < 360 ? 255 : kGuard;
        ASSERT_EQ(Bits()[y * Pitch() + x], expected) << "guard byte at column " << x << ", row " << y;
      }
    }
  }
};

// A quarter of the values span the whole signed 16-bit range, a quarter run from -760 to 1239, and
// half from -10 to 489, so that many polygons really touch the surface instead of missing it
// altogether.
Coord Hostile(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return static_cast<Coord>(static_cast<int>(rng() % 65536) - 32768);
    case 1:
      return static_cast<Coord>(static_cast<int>(rng() % 2000) - 760);
    default:
      return static_cast<Coord>(static_cast<int>(rng() % 500) - 10);
  }
}

// Corners are written straight into the clip polygon, bypassing the clipping stages, so the row
// actions alone have to stay inside the surface. The fixed seed makes a failing round repeatable.
TEST(Stress, HostileClipPolygonsStayOnTheSurface) {
  GuardedSurface s;
  std::mt19937 rng(1234);
  TextureQF texture;
  texture.width = 16;
  texture.height = 16;
  texture.AttachPixels(100);  // smaller than width x height
  // Texels run from 1 to 100, which differs from both guard values, so a stray texel shows up.
  for (int i = 0; i < 100; ++i) texture.pixels[i] = static_cast<unsigned char>(1 + i % 200);
  texture.color = 42;
  for (int round = 0; round < 4000; ++round) {
    s.Reset();
    TriangleQF triangle;
    triangle.AddTexture(&texture);
    // From 3 to 12 points, in random order and therefore often self-crossing.
    triangle.clipCount = static_cast<Coord>(3 + rng() % 10);
    for (int i = 0; i < triangle.clipCount; ++i) {
      triangle.clip[i].x = Hostile(rng);
      triangle.clip[i].y = Hostile(rng);
      triangle.clip[i].tx = Hostile(rng);
      triangle.clip[i].ty = Hostile(rng);
    }
    s.renderer.RenderTriangleWire(&triangle);
    s.renderer.RenderTrianglePoly(&triangle);
    s.renderer.RenderTriangleText(&triangle);
    s.ExpectGuardsIntact();
    if (HasFatalFailure()) return;
  }
}

// Here the hostile values enter as model coordinates and pass through rotation, projection and
// clipping before drawing. One renderer serves all rounds, so its buffers are reused for scenes of
// changing shape.
TEST(Stress, HostileScenesThroughThePipeline) {
  GuardedSurface s;
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    s.Reset();
    RenderQF& r = s.renderer;
    // The previous round's lattice and registry entries must go first, or its triangles would be
    // drawn again.
    r.ClearLattices();
    r.ClearTriangles();
    LatticeQF* lattice = r.CreateLattice("L");
    auto* mesh = new MeshQF();
    lattice->AddMesh(mesh, "m");
    lattice->Origin(Hostile(rng), Hostile(rng), static_cast<Coord>(rng() % 600));
    lattice->Rotate(static_cast<Coord>(rng() % 360), static_cast<Coord>(rng() % 360),
                    static_cast<Coord>(rng() % 360));
    std::vector<TextureQF*> textures;
    for (int i = 0; i < 3; ++i) {
      auto* t = new TextureQF();
      // The three textures take the mode values 1, 2 and 3, one each.
      t->mode = static_cast<TextureQF::RenderMode>(1 + i);
      t->color = static_cast<unsigned char>(10 + i);
      t->width = static_cast<Coord>(rng() % 20);
      t->height = static_cast<Coord>(rng() % 20);
      // The buffer size is drawn independently of width and height: it can be empty, or too small,
      // as 299 bytes are for 19 by 19.
      t->AttachPixels(static_cast<int32_t>(rng() % 300));
      for (int k = 0; k < t->pixelCount; ++k) t->pixels[k] = static_cast<unsigned char>(k % 250);
      // Five points match the largest corner count below, so no textured triangle is refused for
      // lack of points.
      for (int k = 0; k < 5; ++k) t->AddVertex(new VertexQF(Hostile(rng), Hostile(rng)));
      mesh->AddTexture(t, i);
      textures.push_back(t);
    }
    std::vector<VertexQF*> vertices;
    for (int i = 0; i < 12; ++i) {
      vertices.push_back(new VertexQF(Hostile(rng), Hostile(rng), Hostile(rng)));
      mesh->AddVertex(vertices.back(), i);
    }
    for (int i = 0; i < 30; ++i) {
      auto* t = new TriangleQF();
      const int corners = 3 + static_cast<int>(rng() % 3);
      // Vertices are picked with repetition, so a triangle may use one twice and collapse to a
      // line or a point.
      for (int k = 0; k < corners; ++k) t->AddVertex(vertices[rng() % vertices.size()]);
      t->AddTexture(textures[rng() % textures.size()]);
      mesh->AddTriangle(t, i);
      r.RegisterTriangle(t);
    }
    for (int turn = 0; turn < 3; ++turn) {
      lattice->Rotate(1, 2, 1);
      lattice->Bounds();
      r.Render();
      s.ExpectGuardsIntact();
      if (HasFatalFailure()) return;
      for (auto* n = r.triangles; n != nullptr; n = n->next) {
        const TriangleQF& t = *n->item;
        // Checked before the loop below uses the count as an index limit.
        ASSERT_LE(t.clipCount, TriangleQF::kClipSize);
        // Fewer than three points enclose no area, so their coordinates are not checked.
        if (t.clipCount < 3) continue;
        for (int k = 0; k < t.clipCount; ++k) {
          ASSERT_GE(t.clip[k].x, 0);
          // The clip limits are one less than the last column, 479, and the last row, 359.
          ASSERT_LE(t.clip[k].x, 478);
          ASSERT_GE(t.clip[k].y, 0);
          ASSERT_LE(t.clip[k].y, 358);
        }
      }
    }
  }
}

// The fast texel path is taken only where the clamp could never change a
// byte; on random polygons inside the texture both paths draw the same.
TEST(Stress, FastTexelPathMatchesClampedPath) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    Canvas fast(96, 96), clamped(96, 96);
    const int w = 1 + static_cast<int>(rng() % 16), h = 1 + static_cast<int>(rng() % 16);
    for (Canvas* c : {&fast, &clamped}) {
      c->RampTexture(w, h);
    }
    std::vector<std::array<Coord, 4>> corners;
    for (int i = 0; i < 3; ++i) {
      // Texture coordinates stay below w and h, which is what makes the fast path eligible.
      corners.push_back({static_cast<Coord>(rng() % 96), static_cast<Coord>(rng() % 96),
                         static_cast<Coord>(rng() % w), static_cast<Coord>(rng() % h)});
    }
    fast.Polygon(corners);
    clamped.Polygon(corners);
    // Without this the renderer might take the clamped path as well, and the comparison would
    // prove nothing.
    ASSERT_TRUE(TexelsInside(fast.triangle, fast.texture));
    fast.renderer.RenderTriangleText(&fast.triangle);
    const SurfaceQF surface = clamped.renderer.Surface();
    const ClampedTexelsQF texels{clamped.texture.pixels, clamped.texture.pixelCount};
    // Draws the same polygon by hand through the clamped texel reader, row by row; 95 is the last
    // row of the surface.
    WalkEdges(clamped.triangle, 95, [&](Coord y, const WalkSideQF& backward, const WalkSideQF& forward) {
      TextureRow(surface, clamped.triangle.clip, clamped.texture.width, texels, y, backward, forward);
    });
    ASSERT_EQ(std::memcmp(fast.bitmap.Bits(), clamped.bitmap.Bits(), 96 * 96), 0) << "round " << round;
  }
}

}  // namespace
