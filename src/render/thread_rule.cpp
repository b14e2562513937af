// SPDX-License-Identifier: MIT
// When threads pay. A run of the band pool costs its caller about a
// microsecond when the threads watch their tickets and tens of
// microseconds when they sleep (kernel_bench, BM_PoolRun), and each part of
// a stage then costs what its items cost. So a stage is cut into one part
// for each so many items, enough that a part's work is worth well over the
// run's cost, and not into more parts than there are threads; a frame too
// small for two parts anywhere runs on its caller alone and wakes nobody.
// The figures are the per-item times of each stage on one thread
// (frame_bench, qf bench's stages) and the break-even points measured on a
// 15-core machine (bench/RESULTS.md).
#include <algorithm>
#include <thread>

#include "render/render.h"

namespace {

// Walk numbers per part of the walk (about 30 ns each).
constexpr size_t kWalkPerPart = 16384;
// Vertices per part of the transform (about 5 ns each).
constexpr size_t kVertexPerPart = 32768;
// Items per part of the sort, the overlap pass and the write-back (about 6,
// 4 and 4 ns each).
constexpr size_t kOrderPerPart = 32768;
// A band of the draw is worth this much work at least, reckoned by
// DrawCost.
constexpr int64_t kBandNs = 200000;
// What a triangle of each mode costs the rasterisers on one thread: so much
// a triangle, a row and a pixel (half its box), in picoseconds.
struct ModeCost {
  int64_t triangle, row, pixel;
};
constexpr ModeCost kWireCost{40000, 3000, 0};
constexpr ModeCost kFlatCost{40000, 2000, 50};
constexpr ModeCost kTextureCost{60000, 10000, 500};
// A band has at least this many rows.
constexpr int32_t kMinBandRows = 8;
// SetThreads(0) takes every core, up to this many.
constexpr int kMostThreads = 64;
// A surface of this many pixels gives a frame's draw work enough for bands
// of kBandNs whatever its triangles (a flat fill at 50 ps a pixel over half
// of it).
constexpr int64_t kBandedPixels = int64_t{1} << 20;

}  // namespace

int RenderQF::Parts(size_t n, size_t perPart) const {
  const size_t parts = n / perPart;
  const auto most = static_cast<size_t>(std::min(pool_.Size(), geometry::FrameOrderQF::kMaxParts));
  return static_cast<int>(parts < 1 ? 1 : parts > most ? most : parts);
}

// The threads to rouse at a frame's start: as many as its walk takes, or
// as the last frame's draw took, whichever is more; the draw comes last and
// finds them still watching.
RenderQF::Plan RenderQF::PlanFrame(size_t n) const {
  const int threads = std::max(Parts(n, kWalkPerPart), lastBands_);
  return Plan{threads, threads > 1};
}

int64_t RenderQF::DrawCost(int32_t mode, const geometry::BoxQF& box) {
  const ModeCost& cost = mode == TextureQF::kTexture     ? kTextureCost
                         : mode == TextureQF::kWireframe ? kWireCost
                                                         : kFlatCost;
  const int64_t rows = int64_t{box.maxY} - box.minY + 1;
  const int64_t columns = int64_t{box.maxX} - box.minX + 1;
  return (cost.triangle + rows * cost.row + rows * columns / 2 * cost.pixel) / 1000;
}

int64_t RenderQF::BandWork() {
  return kBandNs;
}

int64_t RenderQF::TriangleWork() {
  return kFlatCost.triangle / 1000;
}

int RenderQF::DrawBands(int64_t work) const {
  const int32_t rows = static_cast<int32_t>(height) + 1;
  int64_t bands = work / kBandNs;
  if (bands > rows / kMinBandRows) bands = rows / kMinBandRows;
  if (bands > pool_.Size()) bands = pool_.Size();
  if (bands > geometry::FrameOrderQF::kMaxParts) bands = geometry::FrameOrderQF::kMaxParts;
  return bands < 1 ? 1 : static_cast<int>(bands);
}

int RenderQF::ThreadsWorthStarting(int64_t triangles, int64_t pixels) {
  const bool walkSplits = triangles >= static_cast<int64_t>(2 * kWalkPerPart);
  return walkSplits || pixels >= kBandedPixels ? 0 : 1;
}

void RenderQF::SetThreads(int count) {
  if (count == 0) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    count = cores < 1 ? 1 : cores > kMostThreads ? kMostThreads : cores;
  }
  pool_.Resize(count);
}

// The stages that walk every triangle in parts use these.
size_t RenderQF::WalkPerPart() {
  return kWalkPerPart;
}
size_t RenderQF::VertexPerPart() {
  return kVertexPerPart;
}
size_t RenderQF::OrderPerPart() {
  return kOrderPerPart;
}
