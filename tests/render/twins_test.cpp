// SPDX-License-Identifier: MIT
// The fast rasterisers against their plain twins on random polygons, byte
// for byte: the texture span without per-pixel tests against the one that
// tests every pixel, the wire and flat runs stored inline against the
// surface's spans,
// a polygon drawn band by band against the whole walk, and whole frames drawn
// on 1 to 15 threads against the plain single-threaded frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "canvas.h"
#include "geometry/screen_clip.h"
#include "kit/bitmap.h"
#include "render/render.h"
#include "synthetic_scene.h"
#include "wall_scene.h"

namespace {

Coord Draw(std::mt19937& rng, int low, int high) {
  if (high <= low) return static_cast<Coord>(low);
  return static_cast<Coord>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
}

std::vector<uint8_t> Bytes(const BBitmap& bitmap) {
  const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
  return std::vector<uint8_t>(bits, bits + bitmap.BitsLength());
}

// A random polygon of three to five corners on the canvas. Clipped, it is
// what the screen clip hands the rasterisers; unclipped, its corners reach
// past every edge of the surface, as a hostile clip polygon can.
void RandomPolygon(std::mt19937& rng, Canvas& canvas, bool clipped, bool texelsInside) {
  TriangleQF& t = canvas.triangle;
  const int corners = Draw(rng, 3, 5);
  const int w = canvas.w, h = canvas.h;
  const int tw = canvas.texture.width, th = canvas.texture.height;
  for (int i = 0; i < corners; ++i) {
    VertexQF& v = t.clip[i];
    v.x = Draw(rng, -w / 2, w + w / 2);
    v.y = Draw(rng, -h / 2, h + h / 2);
    v.z = Draw(rng, 80, 2000);
    v.tx = texelsInside ? Draw(rng, 0, tw - 1) : Draw(rng, -40, tw + 40);
    v.ty = texelsInside ? Draw(rng, 0, th - 1) : Draw(rng, -40, th + 40);
  }
  t.clipCount = static_cast<Coord>(corners);
  if (clipped) geometry::XYClipTriangle(&t, canvas.renderer.width, canvas.renderer.height);
}

struct SpanCase {
  const char* name;
  unsigned seed;
  int width, height;
  TextureQF::RenderMode mode;
  bool clipped;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.name;
}

class SpanTwin : public ::testing::TestWithParam<SpanCase> {};

// The fast span and its twin on the same polygon from the same surface.
TEST_P(SpanTwin, FastRasteriserWritesThePlainBytes) {
  const SpanCase& c = GetParam();
  std::mt19937 rng(c.seed);
  Canvas canvas(c.width, c.height);
  canvas.texture.mode = c.mode;
  RenderQF& r = canvas.renderer;
  for (int round = 0; round < 1500; ++round) {
    if (round % 50 == 0) {
      canvas.RampTexture(Draw(rng, 1, 70), Draw(rng, 1, 70));
      for (int i = 0; i < canvas.texture.pixelCount; ++i)
        canvas.texture.pixels[i] = static_cast<uint8_t>(rng());
    }
    canvas.texture.color = static_cast<uint8_t>(rng());
    RandomPolygon(rng, canvas, c.clipped, round % 4 != 0);
    std::vector<uint8_t> bytes[2];
    for (const bool plain : {true, false}) {
      r.Erase();
      r.plain = plain;
      if (c.mode == TextureQF::kWireframe) {
        r.RenderTriangleWire(&canvas.triangle);
      } else if (c.mode == TextureQF::kPolygon) {
        r.RenderTrianglePoly(&canvas.triangle);
      } else {
        r.RenderTriangleText(&canvas.triangle);
      }
      bytes[plain ? 0 : 1] = Bytes(canvas.bitmap);
    }
    ASSERT_EQ(bytes[1], bytes[0]) << "round " << round;
  }
}

// A polygon drawn band by band, on bands cut at random rows, writes what the
// whole walk writes: the rows above a band are stepped over, not drawn.
TEST_P(SpanTwin, BandByBandWritesTheWholeWalk) {
  const SpanCase& c = GetParam();
  std::mt19937 rng(c.seed + 1);
  Canvas canvas(c.width, c.height);
  canvas.texture.mode = c.mode;
  canvas.RampTexture(37, 23);
  RenderQF& r = canvas.renderer;
  for (int round = 0; round < 800; ++round) {
    RandomPolygon(rng, canvas, c.clipped, round % 4 != 0);
    const auto draw = [&](RowsQF rows) {
      if (c.mode == TextureQF::kWireframe) {
        r.RenderTriangleWire(&canvas.triangle, rows);
      } else if (c.mode == TextureQF::kPolygon) {
        r.RenderTrianglePoly(&canvas.triangle, rows);
      } else {
        r.RenderTriangleText(&canvas.triangle, rows);
      }
    };
    r.Erase();
    draw(RowsQF{0, r.height});
    const std::vector<uint8_t> whole = Bytes(canvas.bitmap);
    r.Erase();
    int32_t first = 0;
    while (first <= r.height) {
      const int32_t last = first + Draw(rng, 0, 1 + r.height / 3);
      const RowsQF band{static_cast<Coord>(first), static_cast<Coord>(last < r.height ? last : r.height)};
      draw(band);
      first = band.last + 1;
    }
    ASSERT_EQ(Bytes(canvas.bitmap), whole) << "round " << round;
  }
}

// Every mode: the flat fill's short spans stored inline against Span's memset.
const SpanCase kSpanCases[] = {
    {"TextureClipped", 1, 64, 48, TextureQF::kTexture, true},
    {"TextureHostile", 2, 64, 48, TextureQF::kTexture, false},
    {"TextureWide", 3, 480, 360, TextureQF::kTexture, true},
    {"TextureOneRow", 4, 200, 1, TextureQF::kTexture, true},
    {"TextureOneColumn", 5, 1, 120, TextureQF::kTexture, false},
    {"WireClipped", 6, 64, 48, TextureQF::kWireframe, true},
    {"WireHostile", 7, 64, 48, TextureQF::kWireframe, false},
    {"WireWide", 8, 480, 360, TextureQF::kWireframe, true},
    {"FlatClipped", 9, 64, 48, TextureQF::kPolygon, true},
    {"FlatHostile", 10, 64, 48, TextureQF::kPolygon, false},
    {"FlatWide", 11, 480, 360, TextureQF::kPolygon, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, SpanTwin, ::testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FrameCase {
  const char* name;
  unsigned seed;
  int width, height;
  int rows;    // of the largest globe
  bool heavy;  // a wall fills the surface behind the globes: bands pay
  int32_t focal = 200;
};

// One renderer with its own copy of a random scene: globes of every mode,
// one crossing the near plane and the screen's edges.
struct Frame {
  BRect rect;
  BBitmap bitmap;
  RenderQF renderer;
  std::vector<LatticeQF*> globes;

  Frame(const FrameCase& c, int threads, bool plain)
      : rect(0, 0, static_cast<float>(c.width - 1), static_cast<float>(c.height - 1)),
        bitmap(rect, B_CMAP8),
        renderer(rect, "twin", &bitmap) {
    std::mt19937 rng(c.seed);
    renderer.SetThreads(threads);
    renderer.plain = plain;
    renderer.SetFocalLength(c.focal);
    globes.push_back(BuildGlobe(renderer, "near", 8, 16, 150, 160));
    globes.push_back(
        BuildGlobe(renderer, "big", c.rows, 2 * c.rows, Draw(rng, 80, 200), Draw(rng, 250, 500)));
    globes.push_back(BuildGlobe(renderer, "far", 6, 12, 60, 700));
    for (LatticeQF* g : globes) g->Rotate(Draw(rng, 0, 359), Draw(rng, 0, 359), Draw(rng, 0, 359));
    // Layers of squares larger than the surface behind the globes, turning
    // about the view's axis only, so they keep facing it.
    if (c.heavy) wall = BuildWall(renderer, "wall", 24);
  }
  void Turn(int k) {
    globes[k % globes.size()]->Rotate(3, 5, 2);
    globes[1]->Rotate(1, 2, 1);
    if (wall != nullptr) wall->Rotate(0, 0, 7);
    for (auto* node = renderer.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
    renderer.Render();
  }
  LatticeQF* wall = nullptr;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.name;
}

class BandedFrame : public ::testing::TestWithParam<FrameCase> {};

// Every thread count leaves the bytes of the plain frame (the exchange sort,
// all four clip passes, the plain spans, one thread), turn after turn.
TEST_P(BandedFrame, EveryThreadCountDrawsThePlainFrame) {
  const FrameCase& c = GetParam();
  Frame plain(c, 1, true);
  std::vector<std::unique_ptr<Frame>> fast;
  for (const int threads : {1, 2, 3, 8, 15}) fast.push_back(std::make_unique<Frame>(c, threads, false));
  int banded = 0;  // frames drawn in bands
  for (int turn = 0; turn < 12; ++turn) {
    plain.Turn(turn);
    const std::vector<uint8_t> expected = Bytes(plain.bitmap);
    for (auto& f : fast) {
      f->Turn(turn);
      ASSERT_EQ(Bytes(f->bitmap), expected) << f->renderer.Threads() << " threads, turn " << turn;
      if (f->renderer.BandsDrawn() > 1) ++banded;
    }
  }
  // Frames whose polygons fill the surface are drawn in bands on threads.
  if (c.heavy) {
    EXPECT_GT(banded, 0);
  }
}

const FrameCase kFrameCases[] = {
    {"Window", 11, 480, 360, 24, false},
    {"Large", 12, 640, 480, 40, false},
    {"Short", 13, 300, 20, 16, false},
    {"OddRows", 14, 333, 127, 20, false},
    {"FewLarge", 15, 480, 360, 2, true},
    {"FewLargeOddRows", 16, 333, 127, 2, true},
    // Views of other sizes, with the focal length that keeps the window's
    // field of view on their shorter side.
    {"Tall", 17, 640, 481, 40, false, 267},
    {"TallFewLarge", 18, 640, 481, 2, true, 267},
    {"Tiny", 19, 97, 53, 12, false, 29},
    {"TinyFewLarge", 20, 97, 53, 2, false, 29},
};
INSTANTIATE_TEST_SUITE_P(Cases, BandedFrame, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
