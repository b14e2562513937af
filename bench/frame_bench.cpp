// SPDX-License-Identifier: MIT
// Whole frames of turning scenes from a thousand to a million triangles, and
// the first frame of a scene whose list still stands in file order. Each is
// run with the fast stages and with their plain twins (RenderQF::plain, the
// stages as first built), so one run shows both. Read the figures as ratios
// within one run: the machines are shared.
//
//   build/default/bench/frame_bench --benchmark_filter=Frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "kit/bitmap.h"
#include "synthetic_scene.h"

namespace {

const BRect kFrame(0, 0, 479, 359);

// Globe rows for about 1k, 10k, 100k and 1M triangles (4 rows^2 each).
constexpr int kRows[] = {16, 50, 158, 500};

struct Scene {
  BBitmap bitmap{kFrame, B_CMAP8};
  RenderQF renderer{kFrame, "bench", &bitmap};
  LatticeQF* globe;

  explicit Scene(int rows) : globe(BuildGlobe(renderer, "globe", rows, 2 * rows, 120, 400)) {}

  void Turn() {
    globe->Rotate(1, 2, 1);
    globe->Bounds();
    renderer.Render();
  }
};

// args: rows, plain (0 or 1), threads.
void BM_Frame(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Scene scene(rows);
  scene.renderer.SetThreads(static_cast<int>(state.range(2)));
  // The first frame sorts from file order, which the plain exchange sort
  // takes a minute over at 100k triangles: it is made with the fast stages.
  scene.Turn();
  scene.renderer.plain = state.range(1) != 0;
  for (auto _ : state) {
    scene.Turn();
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = 4.0 * rows * rows;
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FrameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "plain", "threads"});
  for (const int rows : kRows) b->Args({rows, 0, 1});
  // The plain twins are quadratic: a million triangles would take minutes.
  for (const int rows : {16, 50, 158}) b->Args({rows, 1, 1});
  for (const int rows : kRows) b->Args({rows, 0, 4});
}
BENCHMARK(BM_Frame)->Apply(FrameArgs)->Unit(benchmark::kMillisecond);

// A frame of a larger globe over a frame of a smaller one, the two timed in
// alternating blocks of about 20 ms or more within one run, so that a burst
// of load on a shared machine falls on both: the figure the scaling targets
// are read against ("ratio", the median of the blocks' ratios). Each block
// first turns its scene once untimed, to bring it back into the caches the
// other scene's block took, as a run of that scene alone would find them.
// args: rows of the smaller globe, rows of the larger.
double BlockMilliseconds(Scene& scene, int frames) {
  scene.Turn();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) scene.Turn();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void BM_FrameRatio(benchmark::State& state) {
  const int smallRows = static_cast<int>(state.range(0));
  const int largeRows = static_cast<int>(state.range(1));
  Scene small(smallRows);
  Scene large(largeRows);
  // About 20 ms of frames a block, and two frames at least.
  const auto framesOf = [](int rows) { return std::max(2, 200000 / (4 * rows * rows)); };
  std::vector<double> smallMs, largeMs, ratios;
  for (auto _ : state) {
    smallMs.push_back(BlockMilliseconds(small, framesOf(smallRows)));
    largeMs.push_back(BlockMilliseconds(large, framesOf(largeRows)));
    ratios.push_back(largeMs.back() / smallMs.back());
  }
  state.counters["small_ms"] = Median(smallMs);
  state.counters["large_ms"] = Median(largeMs);
  state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_FrameRatio)
    ->ArgNames({"small", "large"})
    ->Args({50, 158})
    ->Args({158, 500})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// The first frame of a 121k-triangle scene in file order (the order the
// loader registers triangles in), against a steady frame of the same scene.
// args: first (1) or steady (0).
void BM_FileOrderFrame(benchmark::State& state) {
  constexpr int kFileOrderRows = 174;  // 121 104 triangles
  Scene scene(kFileOrderRows);
  std::vector<TriangleQF*> fileOrder;
  for (auto* node = scene.renderer.triangles; node != nullptr; node = node->next)
    fileOrder.push_back(node->item);
  const bool first = state.range(0) != 0;
  scene.Turn();
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      size_t i = 0;
      for (auto* node = scene.renderer.triangles; node != nullptr; node = node->next)
        node->item = fileOrder[i++];
      state.ResumeTiming();
    }
    scene.Turn();
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = 4.0 * kFileOrderRows * kFileOrderRows;
}
BENCHMARK(BM_FileOrderFrame)->ArgName("first")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
