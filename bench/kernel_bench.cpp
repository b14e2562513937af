// SPDX-License-Identifier: MIT
// The rasterisers on sets of polygons wholly on the surface, as the screen
// clip hands them over: the texture span and the wire runs against their
// plain twins (RenderQF::plain), in pixels per second. Polygons are small
// (about 10 px across), medium (40 px), large (150 px) or very large (350 px,
// rows long enough to show the span's own speed); textured ones read
// a 64 x 64 texture. Read the figures as ratios within one run.
//
//   build/default/bench/kernel_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "kit/bitmap.h"
#include "render/band_pool.h"
#include "render/render.h"

namespace {

const BRect kFrame(0, 0, 479, 359);
constexpr int kPolygons = 1000;

struct PolygonSet {
  BBitmap bitmap{kFrame, B_CMAP8};
  RenderQF renderer{kFrame, "bench", &bitmap};
  TextureQF texture;
  std::vector<std::unique_ptr<TriangleQF>> triangles;
  double pixels = 0;  // written by one pass over the set

  PolygonSet(TextureQF::RenderMode mode, int size) {
    texture.mode = mode;
    texture.color = 42;
    texture.width = texture.height = 64;
    texture.AttachPixels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) texture.pixels[i] = static_cast<unsigned char>((i * 7 + i / 64) % 216);
    std::mt19937 rng(static_cast<unsigned>(size));
    const auto draw = [&rng](int low, int high) {
      return static_cast<Coord>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
    };
    for (int k = 0; k < kPolygons; ++k) {
      auto t = std::make_unique<TriangleQF>();
      t->AddTexture(&texture);
      const int x = draw(0, 479 - size), y = draw(0, 359 - size);
      for (int i = 0; i < 3; ++i) {
        VertexQF& v = t->clip[i];
        v.x = static_cast<Coord>(x + draw(0, size));
        v.y = static_cast<Coord>(y + draw(0, size));
        v.z = 100;
        v.tx = draw(0, 63);
        v.ty = draw(0, 63);
      }
      t->clipCount = 3;
      triangles.push_back(std::move(t));
    }
    // The pixels each polygon writes, counted on an erased surface.
    const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
    for (auto& t : triangles) {
      renderer.Erase();
      Draw(*t);
      for (int32_t i = 0; i < bitmap.BitsLength(); ++i) pixels += bits[i] != SurfaceQF::kTransparent;
    }
  }
  void Draw(TriangleQF& t) {
    if (texture.mode == TextureQF::kWireframe) {
      renderer.RenderTriangleWire(&t);
    } else {
      renderer.RenderTriangleText(&t);
    }
  }
};

// args: mode (1 wire, 3 texture), size in pixels, plain (0 or 1).
void BM_Polygons(benchmark::State& state) {
  PolygonSet set(static_cast<TextureQF::RenderMode>(state.range(0)), static_cast<int>(state.range(1)));
  set.renderer.plain = state.range(2) != 0;
  for (auto _ : state) {
    for (auto& t : set.triangles) set.Draw(*t);
    benchmark::ClobberMemory();
  }
  state.counters["Mpx"] = benchmark::Counter(set.pixels * static_cast<double>(state.iterations()) / 1e6,
                                             benchmark::Counter::kIsRate);
}
void PolygonArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "size", "plain"});
  for (const int mode : {TextureQF::kTexture, TextureQF::kWireframe}) {
    for (const int size : {10, 40, 150, 350}) {
      for (const int plain : {1, 0}) b->Args({mode, size, plain});
    }
  }
}
BENCHMARK(BM_Polygons)->Apply(PolygonArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

// The band pool: one run of parts that do nothing, on threads that watch
// their tickets (a run right after the last, as the stages of a frame
// follow each other) and on threads asleep (a run after a pause, as a
// frame's first stage after the last frame). args: threads, asleep (0, 1).
void BM_PoolRun(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const bool asleep = state.range(1) != 0;
  BandPoolQF pool;
  pool.Resize(threads);
  const auto nothing = [](void*, int) {};
  pool.Run(threads, nothing, nullptr);
  for (auto _ : state) {
    if (asleep) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      state.ResumeTiming();
    }
    pool.Run(threads, nothing, nullptr);
  }
}
BENCHMARK(BM_PoolRun)
    ->ArgNames({"threads", "asleep"})
    ->ArgsProduct({{2, 4, 8, 15}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
