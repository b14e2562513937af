// SPDX-License-Identifier: MIT
// Frame and kernel timings. The machines are shared and noisy: read the
// numbers as ratios within one run (a frame of N triangles against one of
// 4N, the fast texel path against the clamped one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "kit/bitmap.h"
#include "render/texture_fill.h"
#include "synthetic_scene.h"
#include "view/bitmap_screen.h"
#include "view/scene_view.h"
#include "view/startup.h"

namespace {

const BRect kFrame(0, 0, 479, 359);

// Whole frames of a turning globe of 2 x rows x 2 rows triangles.
void BM_RenderFrame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  BBitmap bitmap(kFrame, B_CMAP8);
  RenderQF renderer(kFrame, "bench", &bitmap);
  LatticeQF* globe = BuildGlobe(renderer, "globe", rows, 2 * rows, 120, 400);
  for (auto _ : state) {
    globe->Rotate(1, 2, 1);
    globe->Bounds();
    renderer.Render();
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = 4.0 * rows * rows;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The demo's whole turn as the page runs it (SceneViewQF: turn, restore,
// render, compose, copy to a bitmap screen) over a plain background: the
// native half of the page's cost (scripts/bench-web runs the same turns in
// the browser build under Node and prints the ratio). 3600 turns: ten full
// cycles of angles.
void BM_DemoTurn(benchmark::State& state) {
  ViewSettingsQF settings;
  settings.scene = std::string(QF_ASSETS) + "/" + startup::kSceneFile;
  SceneViewQF view(settings, nullptr, nullptr);
  if (!view.LoadFailure().empty() || view.Turning().empty()) {
    state.SkipWithError("cannot load the demo");
    return;
  }
  BitmapScreenQF screen(settings.width, settings.height);
  screen.Paint(view.Composer().Background());
  for (auto _ : state) {
    view.Turn(ViewRequestsQF(), &screen.View());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoTurn)->Iterations(3600)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// One large textured triangle, through the fast and the clamped texel path.
template <bool kClamped>
void BM_TextureTriangle(benchmark::State& state) {
  BBitmap bitmap(kFrame, B_CMAP8);
  RenderQF renderer(kFrame, "bench", &bitmap);
  TextureQF texture;
  texture.width = texture.height = 64;
  texture.AttachPixels(64 * 64);
  TriangleQF triangle;
  const Coord corners[3][4] = {{10, 10, 0, 0}, {20, 340, 0, 63}, {470, 200, 63, 63}};
  for (int i = 0; i < 3; ++i) {
    triangle.clip[i].x = corners[i][0];
    triangle.clip[i].y = corners[i][1];
    triangle.clip[i].tx = corners[i][2];
    triangle.clip[i].ty = corners[i][3];
  }
  triangle.clipCount = 3;
  const SurfaceQF surface = renderer.Surface();
  for (auto _ : state) {
    if constexpr (kClamped) {
      const ClampedTexelsQF texels{texture.pixels, texture.pixelCount};
      WalkEdges(triangle, 359, [&](Coord y, const WalkSideQF& b, const WalkSideQF& f) {
        TextureRow(surface, triangle.clip, texture.width, texels, y, b, f);
      });
    } else {
      const DirectTexelsQF texels{texture.pixels};
      WalkEdges(triangle, 359, [&](Coord y, const WalkSideQF& b, const WalkSideQF& f) {
        TextureRow(surface, triangle.clip, texture.width, texels, y, b, f);
      });
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextureTriangle<false>)->Name("BM_TextureTriangle/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextureTriangle<true>)->Name("BM_TextureTriangle/clamped")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
